#pragma once

#include "script/machine/opcodes.h"

#include <array>

/// An int that has a push instruction of its own.
struct ConstantForm {
    Opcode opcode;
    int32_t value;
};

constexpr std::array constant_forms{
    ConstantForm{OP_PUSH_MINUS_1, -1}, ConstantForm{OP_PUSH_0, 0}, ConstantForm{OP_PUSH_1, 1},
    ConstantForm{OP_PUSH_2, 2},        ConstantForm{OP_PUSH_3, 3}, ConstantForm{OP_PUSH_4, 4},
    ConstantForm{OP_PUSH_8, 8},
};
