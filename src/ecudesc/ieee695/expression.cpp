#include "ecudesc/ieee695/expression.h"

#include <algorithm>
#include <cstdio>

namespace {

using Function = Ieee695Function;

constexpr std::size_t deepest_stack = 100;

uint32_t combine(Ieee695Function function, uint32_t a, uint32_t b)
{
    if ((function == Function::div || function == Function::mod) && b == 0)
        throw Ieee695Error("Division by zero");
    switch (function) {
    case Function::sum: return a + b;
    case Function::sub: return a - b;
    case Function::mul: return a * b;
    case Function::div: return a / b;
    case Function::mod: return a % b;
    case Function::max: return std::max(a, b);
    case Function::min: return std::min(a, b);
    case Function::lt: return a < b;
    case Function::gt: return a > b;
    case Function::eg: return a == b;
    case Function::ne: return a != b;
    case Function::bit_and: return a & b;
    case Function::bit_or: return a | b;
    default: return a ^ b;
    }
}

} // namespace

void Ieee695Expression::push(uint32_t value)
{
    if (stack_.size() == deepest_stack)
        throw Ieee695Error("Too many values in EXPR");
    stack_.push_back(value);
}

void Ieee695Expression::push_variable()
{
    push(0);
    is_known_ = false;
}

void Ieee695Expression::apply(Ieee695Function function)
{
    if (function <= Function::t) {
        push(function == Function::t);
    } else if (function <= Function::bit_not) {
        const uint32_t value = pop();
        const bool negate = function == Function::neg || int32_t(value) < 0;
        push(function == Function::bit_not ? ~value : negate ? 0u - value : value);
    } else if (function <= Function::bit_xor) {
        const uint32_t b = pop();
        push(combine(function, pop(), b));
    } else if (function <= Function::isdef) {
        constexpr const char* names[] = {"EXT", "INS", "ERR", "IF", "ELSE", "END", "ISDEF"};
        std::printf("UNIMPLEMENTED: %s\n", names[int(function) - int(Function::ext)]);
        is_known_ = false;
    }
}

std::optional<uint32_t> Ieee695Expression::value() const
{
    return is_known_ && !stack_.empty() ? std::optional(stack_.front()) : std::nullopt;
}

uint32_t Ieee695Expression::pop()
{
    if (stack_.empty())
        throw Ieee695Error("Too few values in EXPR");
    const uint32_t value = stack_.back();
    stack_.pop_back();
    return value;
}
