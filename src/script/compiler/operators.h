#pragma once

#include "script/compiler/operand.h"
#include "script/machine/opcodes.h"

namespace script {

class Emitter;

/// The instructions of a binary operator.
struct BinaryOperator {
    int token;
    Opcode for_int;
    Opcode for_double; ///< OP_NOP if the operator only works on integers
    bool gives_truth;  ///< the result is an int whatever the operands are

    bool integers_only() const { return for_double == OP_NOP; }
    Opcode opcode(ScriptType type) const { return type == ScriptType::Double ? for_double : for_int; }
};

const BinaryOperator& binary_operator(int token);

/// Applies operators to the values that the code so far leaves on the stack.
class Operators {
public:
    explicit Operators(Emitter& emitter) : emitter_(emitter) {}

    Operand negate(const Operand& value);
    Operand logical_not(const Operand& value);
    Operand complement(const Operand& value);
    Operand cast(const Operand& value, ScriptType type);

    Operand binary(const Operand& left, int token, const Operand& right);
    /// `+` and `-`, whose left side may also be an array.
    Operand sum(const Operand& left, int token, const Operand& right);

    /// Makes the value an int that is 0 exactly when the value is.
    Operand condition(const Operand& value);

private:
    Emitter& emitter_;
};

} // namespace script
