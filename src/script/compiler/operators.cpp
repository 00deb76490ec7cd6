#include "script/compiler/operators.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/emitter.h"
#include "script/compiler/symbol.h"
#include "script/compiler/token.h"

#include <algorithm>

namespace script {

namespace {

constexpr BinaryOperator binary_operators[] = {
    {'+', OP_I_ADD, OP_D_ADD, false},       {'-', OP_I_SUB, OP_D_SUB, false},
    {'*', OP_I_MUL, OP_D_MUL, false},       {'/', OP_I_DIV, OP_D_DIV, false},
    {'%', OP_I_MOD, OP_D_MOD, false},       {T_EQ, OP_I_EQ, OP_D_EQ, true},
    {T_NE, OP_I_NE, OP_D_NE, true},         {T_GE, OP_I_GE, OP_D_GE, true},
    {T_GT, OP_I_GT, OP_D_GT, true},         {T_LE, OP_I_LE, OP_D_LE, true},
    {T_LT, OP_I_LT, OP_D_LT, true},         {T_LOGICAL_AND, OP_I_AND, OP_D_AND, true},
    {T_LOGICAL_OR, OP_I_OR, OP_D_OR, true}, {T_LSHIFT, OP_I_SHL, OP_NOP, false},
    {T_RSHIFT, OP_I_SHR, OP_NOP, false},    {'&', OP_I_BIT_AND, OP_NOP, false},
    {'^', OP_I_XOR, OP_NOP, false},         {'|', OP_I_BIT_OR, OP_NOP, false},
};

} // namespace

const BinaryOperator& binary_operator(int token)
{
    return *std::ranges::find(binary_operators, token, &BinaryOperator::token);
}

Operand Operators::negate(const Operand& value)
{
    if (value.type == ScriptType::Void)
        fail("'void' type not allowed for '-'");
    if (!is_number(value.type))
        fail("Unary '-' not allowed");
    emitter_.push(value.type == ScriptType::Double ? Constant(0.0) : Constant(0));
    emitter_.emit_op(OP_SWAP);
    emitter_.emit_reduced(binary_operator('-').opcode(value.type));
    return emitter_.value(value.type);
}

Operand Operators::logical_not(const Operand& value)
{
    if (!is_number(value.type))
        fail("'!' not allowed for type '", type_name(value.type), "'.");
    emitter_.emit_op(value.type == ScriptType::Double ? OP_D_NOT : OP_I_NOT);
    return emitter_.value(ScriptType::Int);
}

Operand Operators::complement(const Operand& value)
{
    if (!is_integer(value.type))
        fail("'~' not allowed for type '", type_name(value.type), "'.");
    emitter_.emit_op(OP_I_COMPLEMENT);
    return emitter_.value(ScriptType::Int);
}

Operand Operators::cast(const Operand& value, ScriptType type)
{
    if (!is_number(value.type))
        fail("Invalid type for casting to '", type_name(type), "'");
    emitter_.convert(value.type, type);
    return emitter_.value(type);
}

Operand Operators::binary(const Operand& left, int token, const Operand& right)
{
    const BinaryOperator& operation = binary_operator(token);
    ScriptType type = binary_result_type(left.type, right.type);
    if (type == ScriptType::Void)
        fail("'void' type not allowed in binary operation");
    if (!is_number(left.type) || !is_number(right.type)) {
        fail("Invalid data types (", type_name(left.type), ",", type_name(right.type), ") for binary ",
             operation.integers_only() ? "integer-operator" : "operator");
    }
    if (operation.integers_only())
        type = ScriptType::Int;

    emitter_.convert(right.type, type);
    emitter_.convert_earlier(left, type);
    emitter_.emit_reduced(operation.opcode(type));
    return emitter_.value(operation.gives_truth ? ScriptType::Int : type);
}

Operand Operators::sum(const Operand& left, int token, const Operand& right)
{
    if (left.type != ScriptType::Array)
        return binary(left, token, right);
    if (!is_integer(right.type))
        fail("Array offset must be of type integer.");

    const auto element_size = static_cast<int32_t>(left.variable->element_size());
    emitter_.scale_index(token == '-' ? -element_size : element_size);
    emitter_.emit_reduced(emitter_.checked_arrays() ? OP_ARRAY_OFFSET : OP_I_ADD);

    Operand result = left;
    result.moved = true;
    result.end = emitter_.position();
    return result;
}

Operand Operators::condition(const Operand& value)
{
    if (value.type != ScriptType::Double)
        return value;
    emitter_.push(Constant(0.0));
    emitter_.emit_op(OP_D_NE);
    return emitter_.value(ScriptType::Int);
}

} // namespace script
