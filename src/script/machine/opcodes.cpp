/*
 * Finds where an instruction ends, from a table of operand sizes built at compile time and, for
 * instructions with inline data, from a count stored in the code.
 */
#include "script/machine/opcodes.h"

#include "base/byte_order.h"

#include <array>

namespace {

// Indexed by opcode, without the opcode byte itself. Opcodes that are not listed keep 0 and so
// have length 1.
constexpr auto operand_sizes = [] {
    std::array<uint8_t, 256> sizes{};
    const auto set = [&](uint8_t size, std::initializer_list<Opcode> opcodes) {
        for (const Opcode opcode : opcodes)
            sizes[opcode] = size;
    };
    set(1, {OP_PUSH_LOCAL_ADDRESS_8, OP_PUSH_GLOBAL_ADDRESS_8, OP_PUSH_NEGATED_8, OP_PUSH_INT_8, OP_SET_SIZE_8,
            OP_DROP_N});
    set(2, {OP_PUSH_INT_16});
    set(4, {OP_PUSH_INT, OP_PUSH_LOCAL_ADDRESS, OP_PUSH_GLOBAL_ADDRESS, OP_LOAD_LOCAL_INT, OP_LOAD_GLOBAL_INT,
            OP_SET_LOCAL_SIZE, OP_COPY_BLOCK, OP_COPY_ARRAY, OP_SET_SIZE});
    set(4, {OP_JUMP, OP_JUMP_LABEL, OP_JUMP_IF_ZERO, OP_JUMP_IF_ZERO_LABEL, OP_JUMP_IF_NOT_ZERO,
            OP_JUMP_IF_NOT_ZERO_LABEL, OP_SWITCH, OP_CASE_TABLE});
    set(4, {OP_PRE_INC_INT_HOST, OP_PRE_DEC_INT_HOST, OP_POST_INC_INT_HOST, OP_POST_DEC_INT_HOST, OP_LOAD_INT_HOST,
            OP_STORE_INT_HOST, OP_STORE_DOUBLE_HOST, OP_LOAD_DOUBLE_HOST, OP_PRE_INC_DOUBLE_HOST,
            OP_PRE_DEC_DOUBLE_HOST, OP_POST_INC_DOUBLE_HOST, OP_POST_DEC_DOUBLE_HOST, OP_HOST_ACTION});
    set(8, {OP_PUSH_DOUBLE, OP_LOAD_LOCAL_INT_HOST, OP_LOAD_GLOBAL_INT_HOST, OP_INIT_LOCAL, OP_INIT_GLOBAL});
    return sizes;
}();

} // namespace

// The code must not be empty, as its first byte is read at once.
size_t instruction_length(std::span<const uint8_t> code)
{
    const uint8_t opcode = code.front();
    const size_t fixed = 1 + operand_sizes[opcode];
    // Has to precede last_operand, which would otherwise read past the end of a truncated
    // instruction.
    if (fixed > code.size())
        return fixed;

    // The count is the last operand: OP_INIT_LOCAL has a fixed part of 9 bytes, so its length is
    // read at offset 5, behind the address.
    const auto last_operand = [&] { return size_t{load_le<uint32_t>(&code[fixed - sizeof(uint32_t)])}; };
    // Each case takes 8 bytes, so a table of two cases is 5 + 16 = 21 bytes long.
    if (opcode == OP_CASE_TABLE)
        return fixed + last_operand() * 2 * sizeof(uint32_t);
    if (opcode == OP_INIT_LOCAL || opcode == OP_INIT_GLOBAL)
        return fixed + last_operand();
    return fixed;
}
