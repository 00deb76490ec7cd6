#pragma once

#include "script/compiler/type.h"

class ScriptConstant;

namespace script {

/// An int or a double known while compiling.
class Constant {
public:
    explicit Constant(int32_t value = 0) : type_(ScriptType::Int), value_(value) {}
    explicit Constant(double value) : type_(ScriptType::Double), value_(value) {}
    explicit Constant(const ScriptConstant& symbol);

    ScriptType type() const { return type_; }
    bool is_double() const { return type_ == ScriptType::Double; }
    /// A double is truncated.
    int32_t to_int() const;
    double to_double() const { return value_; }

private:
    ScriptType type_;
    double value_; // holds every int exactly
};

/// Computes an operator of a constant expression, which is given by its token.
Constant fold(int operator_token, Constant operand);
Constant fold(Constant left, int operator_token, Constant right);

/// The constant as the length of an array, which must be above 0.
int array_dimension(Constant length);

} // namespace script
