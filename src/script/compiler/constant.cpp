#include "script/compiler/constant.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/symbol.h"
#include "script/compiler/token.h"
#include "script/machine/script_arithmetic.h"

#include <optional>

namespace script {

namespace {

/// Nothing for the operators that only work on integers.
std::optional<double> fold_doubles(double left, int operator_token, double right)
{
    switch (operator_token) {
    case '+': return left + right;
    case '-': return left - right;
    case '*': return left * right;
    case '/':
        if (right == 0.0)
            fail("Division by zero in double constant expression");
        return left / right;
    default: return std::nullopt;
    }
}

int32_t fold_integers(int32_t left, int operator_token, int32_t right)
{
    switch (operator_token) {
    case '+': return script_add(left, right);
    case '-': return script_subtract(left, right);
    case '*': return script_multiply(left, right);
    case '/':
        if (right == 0)
            fail("Division by zero in integer constant expression");
        return script_divide(left, right);
    case '%':
        if (right == 0)
            fail("Modulo zero in constant-expression not allowed");
        return script_remainder(left, right);
    case '&': return left & right;
    case '|': return left | right;
    case '^': return left ^ right;
    case T_LSHIFT: return script_shift_left(left, right);
    default: return script_shift_right(left, right);
    }
}

} // namespace

Constant::Constant(const ScriptConstant& symbol) : type_(symbol.type), value_(symbol.value) {}

int32_t Constant::to_int() const
{
    return script_to_int(value_);
}

Constant fold(int operator_token, Constant operand)
{
    if (operator_token == '!')
        return Constant(operand.to_double() == 0.0 ? 1 : 0);
    if (operator_token == '~')
        return Constant(~operand.to_int());
    return operand.is_double() ? Constant(-operand.to_double()) : Constant(script_subtract(0, operand.to_int()));
}

Constant fold(Constant left, int operator_token, Constant right)
{
    if (left.is_double() || right.is_double()) {
        if (const auto result = fold_doubles(left.to_double(), operator_token, right.to_double()))
            return Constant(*result);
    }
    return Constant(fold_integers(left.to_int(), operator_token, right.to_int()));
}

int array_dimension(Constant length)
{
    if (length.to_int() <= 0)
        fail("Array dimension must be > 0.");
    return length.to_int();
}

} // namespace script
