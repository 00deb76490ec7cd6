#pragma once

// The instruction set of the script machine, a stack machine with cells of 64 bits.
//
// An instruction is one opcode byte followed by its operands, little-endian. In the comments, b is the top cell and a
// the one below it; "n32", "n8" and "n16" are operands of that many bits, X is a 32-bit host attribute. An int or an
// address occupies the low half of a cell. The high half of an array value is its size word: the number of bytes that
// are valid from its address on.
//
// A call pushes a result cell, the arguments from first to last, their count if the function takes variable arguments,
// and the function id; afterwards the caller drops all but the result cell.

#include <cstddef>
#include <cstdint>
#include <span>

enum Opcode : uint8_t {
    OP_NOP = 0,
    OP_PUSH_INT = 1,            // n32
    OP_PUSH_DOUBLE = 2,         // 8 bytes
    OP_PUSH_LOCAL_ADDRESS = 4,  // n32
    OP_PUSH_GLOBAL_ADDRESS = 5, // n32

    // Each host form is its plain form with host_form_bit set and X appended.
    OP_LOAD_LOCAL_INT = 6, // n32
    OP_LOAD_LOCAL_INT_HOST = 7,
    OP_LOAD_GLOBAL_INT = 8, // n32
    OP_LOAD_GLOBAL_INT_HOST = 9,
    OP_PRE_INC_INT = 10,
    OP_PRE_INC_INT_HOST = 11,
    OP_PRE_DEC_INT = 12,
    OP_PRE_DEC_INT_HOST = 13,
    OP_POST_INC_INT = 14,
    OP_POST_INC_INT_HOST = 15,
    OP_POST_DEC_INT = 16,
    OP_POST_DEC_INT_HOST = 17,

    OP_PUSH_LOCAL_ADDRESS_8 = 18,  // n8
    OP_PUSH_GLOBAL_ADDRESS_8 = 19, // n8
    OP_JUMP_POPPED = 20,
    OP_JUMP_POPPED_IF_ZERO = 21, // b is the condition, a the target
    OP_JUMP_POPPED_IF_NOT_ZERO = 22,
    OP_CALL = 23, // pops the function id
    OP_RETURN = 24,
    OP_END = 25,
    OP_SET_LOCAL_SIZE = 26, // n32
    OP_GET_ARGUMENT = 27,   // b becomes the b-th argument from the last, which is 0
    OP_SET_RESULT = 28,     // a goes into the b-th cell below the frame; b = arguments + 1 is the result cell
    OP_DROP = 30,
    OP_SWAP = 31,
    OP_DUP = 32,
    OP_OVER = 33, // pushes a copy of a
    OP_INT_TO_DOUBLE = 34,
    OP_DOUBLE_TO_INT = 35,
    OP_PUSH_0 = 36,
    OP_PUSH_1 = 37,
    OP_PUSH_2 = 38,
    OP_PUSH_3 = 39,

    OP_I_ADD = 40,
    OP_I_SUB = 41,
    OP_I_MUL = 42,
    OP_I_DIV = 43,
    OP_I_MOD = 44,
    OP_I_BIT_AND = 45,
    OP_I_BIT_OR = 46,
    OP_I_AND = 47,
    OP_I_OR = 48,
    OP_I_XOR = 49,
    OP_I_EQ = 50,
    OP_I_GT = 51,
    OP_I_GE = 52,
    OP_I_LT = 53,
    OP_I_LE = 54,
    OP_I_NE = 55,
    OP_I_NOT = 56,
    OP_I_SHL = 58,
    OP_I_SHR = 59,

    OP_D_ADD = 60,
    OP_D_SUB = 61,
    OP_D_MUL = 62,
    OP_D_DIV = 63,
    OP_D_MOD = 64,
    OP_D_AND = 65,
    OP_D_OR = 66,
    OP_D_EQ = 67,
    OP_D_GT = 68,
    OP_D_GE = 69,
    OP_D_LT = 70,
    OP_D_LE = 71,
    OP_D_NE = 72,
    OP_D_NOT = 73,
    OP_D_POW = 74,

    OP_PUSH_4 = 75,
    OP_PUSH_8 = 76,
    OP_PUSH_MINUS_1 = 77,
    OP_PUSH_NEGATED_8 = 78, // n8
    OP_PUSH_INT_16 = 79,    // n16, signed

    OP_D_ABS = 80,
    OP_D_FABS = 81, // the same as OP_D_ABS
    OP_D_SIN = 82,
    OP_D_COS = 83,
    OP_D_TAN = 84,
    OP_D_ASIN = 85,
    OP_D_ACOS = 86,
    OP_D_ATAN = 87,
    OP_D_SIGN = 88,
    OP_D_STEP = 89, // 0.0 below zero, else 1.0
    OP_D_LOG10 = 90,
    OP_D_LOG = 91,
    OP_D_EXP = 92,
    OP_D_SQRT = 93,

    // n32 is the target; in the label forms it is a label that CodeBuffer::patch_jumps resolves.
    OP_JUMP = 96,
    OP_JUMP_LABEL = 97,
    OP_JUMP_IF_ZERO = 98,
    OP_JUMP_IF_ZERO_LABEL = 99,
    OP_JUMP_IF_NOT_ZERO = 100,
    OP_JUMP_IF_NOT_ZERO_LABEL = 101,

    // Loads and increments replace the address b by the value; stores put a at the address b and pop both.
    OP_STORE_BYTE = 102,
    OP_LOAD_BYTE = 103,
    OP_PRE_INC_BYTE = 104,
    OP_PRE_DEC_BYTE = 105,
    OP_POST_INC_BYTE = 106,
    OP_POST_DEC_BYTE = 107,
    OP_LOAD_CHAR = 108,
    OP_PRE_INC_CHAR = 109,
    OP_PRE_DEC_CHAR = 110,
    OP_POST_INC_CHAR = 111,
    OP_POST_DEC_CHAR = 112,
    OP_PUSH_INT_8 = 113, // n8, unsigned
    OP_LOAD_INT = 114,   // keeps the size word
    OP_LOAD_INT_HOST = 115,
    OP_STORE_INT = 116,
    OP_STORE_INT_HOST = 117,
    OP_STORE_DOUBLE = 118,
    OP_STORE_DOUBLE_HOST = 119,
    OP_LOAD_DOUBLE = 120,
    OP_LOAD_DOUBLE_HOST = 121,
    OP_PRE_INC_DOUBLE = 122,
    OP_PRE_INC_DOUBLE_HOST = 123,
    OP_PRE_DEC_DOUBLE = 124,
    OP_PRE_DEC_DOUBLE_HOST = 125,
    OP_POST_INC_DOUBLE = 126,
    OP_POST_INC_DOUBLE_HOST = 127,
    OP_POST_DEC_DOUBLE = 128,
    OP_POST_DEC_DOUBLE_HOST = 129,
    OP_HOST_ACTION = 130, // X; pops the address of a variable that the host is to initialise

    OP_SWITCH = 131,      // n32: position of the case table; pops the selector
    OP_CASE_TABLE = 132,  // n32 count, then count pairs of n32 value and n32 target
    OP_INIT_LOCAL = 133,  // n32 address, n32 length, the bytes; copies them and pushes the address
    OP_INIT_GLOBAL = 134, // likewise
    OP_PUSH_DOUBLE_0 = 135,
    OP_PUSH_DOUBLE_1 = 136,
    OP_COPY_BLOCK = 137, // n32 length; from the address a to the address b
    OP_I_COMPLEMENT = 138,
    OP_SET_SIZE = 139,        // n32
    OP_SET_SIZE_8 = 140,      // n8
    OP_LOAD_SIZE = 141,       // the size word becomes the int at the address b + 4
    OP_SIZE_CHK_I_ADD = 142,  // adds the checked byte offset b to the array value a and lowers its size word
    OP_COPY_ARRAY = 143,      // the same as OP_COPY_BLOCK
    OP_STORE_REFERENCE = 144, // stores address and size word of a at the address b
    OP_DROP_2 = 145,
    OP_DROP_3 = 146,
    OP_DROP_4 = 147,
    OP_DROP_5 = 148,
    OP_DROP_N = 149, // n8

    // Moves the array value a by the signed byte offset b; its size word follows and stops at 0.
    OP_ARRAY_OFFSET = 150,
    // OP_CALL in code compiled with checked arrays: natives limit each address argument by its size word.
    OP_CALL_SIZED = 151,
    // Multiplies the index a by the element size b. Unlike OP_I_MUL it cannot wrap around into the array.
    OP_SCALE_INDEX = 152,
};

constexpr Opcode last_opcode = OP_SCALE_INDEX;

constexpr uint8_t host_form_bit = 1;

/// The length of the instruction that `code` begins with, operands and inline data included. It exceeds the length of
/// `code` when the instruction is cut off.
size_t instruction_length(std::span<const uint8_t> code);
