#pragma once

#include <memory>
#include <span>
#include <string_view>

/// Inflates zlib streams one after another with the same state, which is made once.
class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    /// True when `packed` begins with a whole stream of just as many bytes as `unpacked` has room for, which it then
    /// holds. Both are shorter than 4 GiB.
    bool inflate(std::string_view packed, std::span<char> unpacked);

private:
    struct State;
    std::unique_ptr<State> state_;
};
