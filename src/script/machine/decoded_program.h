#pragma once

#include "script/machine/opcodes.h"

#include <vector>

// Decoding leaves one opcode for all encodings of an operation. These stand for the local and the global form:
constexpr Opcode op_push_address = OP_PUSH_LOCAL_ADDRESS;
constexpr Opcode op_load_variable = OP_LOAD_LOCAL_INT;
constexpr Opcode op_load_host_variable = OP_LOAD_LOCAL_INT_HOST;
constexpr Opcode op_initialize = OP_INIT_LOCAL;
// These exist only in decoded code:
constexpr Opcode op_invalid_position{253};
constexpr Opcode op_end_of_code{254};

/// An instruction with its operands unpacked.
struct Instruction {
    uint16_t handler = 0; ///< the sequence that starts here, as an index into `instruction_sequences`
    Opcode opcode = OP_NOP;
    int8_t frame_mask = 0; ///< all ones if `first` is relative to the frame's base
    int32_t position = 0;  ///< in the byte code
    uint32_t first = 0;    ///< for a jump the distance in instructions, for a switch the first of its cases
    uint32_t second = 0;   ///< for a switch the number of its cases, for a double the high half
};

/// Byte code in the form that the interpreter runs: one entry for each instruction, and every target checked.
class DecodedProgram {
public:
    explicit DecodedProgram(std::span<const uint8_t> code);

    /// The instruction at a code position; if none starts there, one that reports the error.
    const Instruction* at(int64_t position) const { return &instructions_[index_of(position)]; }
    /// Where a switch instruction continues.
    const Instruction* select_case(const Instruction& instruction, int32_t selector) const;

private:
    struct Case {
        int32_t value;
        size_t index;
    };

    size_t index_of(int64_t position) const;
    void read_case_table(Instruction& instruction, std::span<const uint8_t> code);
    void choose_handlers();

    std::vector<Instruction> instructions_;
    /// By code position, the instruction that starts there, else the last one, which reports the error. A hook runs
    /// for every frame, and its entry is found here without a search.
    std::vector<uint32_t> index_at_;
    std::vector<Case> cases_;
};
