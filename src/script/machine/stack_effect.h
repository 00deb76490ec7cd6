/*
 * Tells how many stack cells an instruction needs and how many it leaves, so that the stack depth
 * can be followed without running the code. A lambda fills a table indexed by opcode at compile
 * time, and stack_effect looks an entry up in it. An opcode that no group lists has an empty
 * entry.
 */
#pragma once

#include "script/machine/decoded_program.h"

#include <array>
#include <optional>

/// The cells that an instruction takes from the stack and those it leaves in their place.
struct StackEffect {
    // Also the depth that must be there beforehand: OP_SWAP leaves the depth unchanged, yet needs
    // two cells.
    int taken = 0;
    // The depth changes by left - taken: OP_I_ADD turns 5 cells into 4, and OP_DUP turns 5 into 6.
    int left = 0;
};

constexpr auto stack_effects = [] {
    // The entries start out empty, which differs from {0, 0}: OP_NOP is known and moves no cell,
    // while an empty entry means that the opcode is not expected at all.
    std::array<std::optional<StackEffect>, 256> effects;
    // An opcode listed twice would silently keep the effect set last, so a new opcode belongs in
    // exactly one group.
    const auto set = [&](StackEffect effect, std::initializer_list<Opcode> opcodes) {
        for (const Opcode opcode : opcodes)
            effects[opcode] = std::optional(effect);
    };
    // OP_DROP_N checks its own count.
    set({0, 0},
        {OP_NOP, OP_RETURN, OP_END, OP_SET_LOCAL_SIZE, OP_JUMP, OP_DROP_N, op_invalid_position, op_end_of_code});
    set({0, 1}, {OP_PUSH_INT, OP_PUSH_DOUBLE, op_push_address, op_load_variable, op_load_host_variable, op_initialize});
    set({1, 0}, {OP_DROP, OP_CALL, OP_CALL_SIZED, OP_JUMP_POPPED, OP_JUMP_IF_ZERO, OP_JUMP_IF_NOT_ZERO, OP_SWITCH,
                 OP_HOST_ACTION});
    set({1, 1}, {OP_GET_ARGUMENT, OP_INT_TO_DOUBLE, OP_DOUBLE_TO_INT, OP_I_NOT, OP_I_COMPLEMENT, OP_D_NOT, OP_SET_SIZE,
                 OP_LOAD_SIZE});
    set({1, 1}, {OP_D_ABS, OP_D_SIN, OP_D_COS, OP_D_TAN, OP_D_ASIN, OP_D_ACOS, OP_D_ATAN, OP_D_SIGN, OP_D_STEP,
                 OP_D_LOG10, OP_D_LOG, OP_D_EXP, OP_D_SQRT});
    set({1, 1}, {OP_LOAD_INT, OP_PRE_INC_INT, OP_PRE_DEC_INT, OP_POST_INC_INT, OP_POST_DEC_INT});
    set({1, 1}, {OP_LOAD_BYTE, OP_PRE_INC_BYTE, OP_PRE_DEC_BYTE, OP_POST_INC_BYTE, OP_POST_DEC_BYTE});
    set({1, 1}, {OP_LOAD_CHAR, OP_PRE_INC_CHAR, OP_PRE_DEC_CHAR, OP_POST_INC_CHAR, OP_POST_DEC_CHAR});
    set({1, 1}, {OP_LOAD_DOUBLE, OP_PRE_INC_DOUBLE, OP_PRE_DEC_DOUBLE, OP_POST_INC_DOUBLE, OP_POST_DEC_DOUBLE});
    set({1, 1},
        {OP_LOAD_INT_HOST, OP_PRE_INC_INT_HOST, OP_PRE_DEC_INT_HOST, OP_POST_INC_INT_HOST, OP_POST_DEC_INT_HOST});
    set({1, 1}, {OP_LOAD_DOUBLE_HOST, OP_PRE_INC_DOUBLE_HOST, OP_PRE_DEC_DOUBLE_HOST, OP_POST_INC_DOUBLE_HOST,
                 OP_POST_DEC_DOUBLE_HOST});
    set({1, 2}, {OP_DUP});
    set({2, 0},
        {OP_STORE_INT, OP_STORE_BYTE, OP_STORE_DOUBLE, OP_STORE_REFERENCE, OP_STORE_INT_HOST, OP_STORE_DOUBLE_HOST,
         OP_COPY_BLOCK, OP_SET_RESULT, OP_JUMP_POPPED_IF_ZERO, OP_JUMP_POPPED_IF_NOT_ZERO});
    set({2, 1}, {OP_I_ADD, OP_I_SUB, OP_I_MUL, OP_I_DIV, OP_I_MOD, OP_I_BIT_AND, OP_I_BIT_OR, OP_I_AND, OP_I_OR,
                 OP_I_XOR, OP_I_SHL, OP_I_SHR});
    set({2, 1}, {OP_I_EQ, OP_I_GT, OP_I_GE, OP_I_LT, OP_I_LE, OP_I_NE});
    set({2, 1}, {OP_SCALE_INDEX, OP_SIZE_CHK_I_ADD, OP_ARRAY_OFFSET});
    set({2, 1}, {OP_D_ADD, OP_D_SUB, OP_D_MUL, OP_D_DIV, OP_D_MOD, OP_D_POW, OP_D_AND, OP_D_OR});
    set({2, 1}, {OP_D_EQ, OP_D_GT, OP_D_GE, OP_D_LT, OP_D_LE, OP_D_NE});
    set({2, 2}, {OP_SWAP});
    set({2, 3}, {OP_OVER});
    return effects;
}();

/// None for an opcode that decoded code does not contain.
constexpr std::optional<StackEffect> stack_effect(Opcode opcode)
{
    // The index is not checked, so the opcode must be below 256.
    return stack_effects[opcode];
}
