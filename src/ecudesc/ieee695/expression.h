#pragma once

#include "ecudesc/ieee695/scanner.h"

#include <optional>
#include <stdexcept>
#include <vector>

/// A record that is not well formed.
struct Ieee695Error : std::runtime_error {
    using runtime_error::runtime_error;
};

/// The stack of one postfix expression. Its operations throw `Ieee695Error`.
class Ieee695Expression {
public:
    void push(uint32_t value);
    /// A variable's value is not looked up, which leaves the whole expression's unknown.
    void push_variable();
    void apply(Ieee695Function function);

    /// Nothing for an expression that is empty, or that needs what this reader does not work out.
    std::optional<uint32_t> value() const;

private:
    uint32_t pop();

    std::vector<uint32_t> stack_;
    bool is_known_ = true;
};
