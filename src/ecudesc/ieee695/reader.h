#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Ieee695Variable {
    std::string name;
    uint32_t value = 0;

    bool operator==(const Ieee695Variable&) const = default;
};

/// Collects the symbols of an absolute object file in the IEEE-695 format; all else is only checked for its form.
class Ieee695Reader {
public:
    /// The name is UTF-8.
    explicit Ieee695Reader(std::string file_name) : file_name_(std::move(file_name)) {}

    /// 0 after a well-formed module; -1, with the reason on standard output, for anything else.
    int read();

    /// Those that have a name and a known value: the external definitions, then the local names, each by index.
    const std::vector<Ieee695Variable>& symbols() const { return symbols_; }

private:
    std::string file_name_;
    std::vector<Ieee695Variable> symbols_;
};
