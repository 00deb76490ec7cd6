#pragma once

#include <string>
#include <unordered_set>

namespace dbc {

/// Hands out identifiers that are valid in a DBC file and differ from each other.
class NameScope {
public:
    /// The name itself where it can serve; else one made from it, such as "table_3_" for "table[3]".
    std::string identifier_for(const std::string& name);

private:
    std::unordered_set<std::string> taken_;
    unsigned next_suffix_ = 0;
};

} // namespace dbc
