/*
 * Turns byte code into an array of instructions of one size that the dispatch loop can run without
 * decoding again. The constructor decodes and normalizes in one pass, adds two closing entries,
 * and then replaces code positions by indices, which needs the finished position table because a
 * jump may lead forward. Handlers come last, since they depend on the final opcodes. A bad target
 * does not stop construction; it leads to an entry that reports the error when it is run.
 */
#include "script/machine/decoded_program.h"

#include "base/byte_order.h"
#include "script/machine/cell.h"
#include "script/machine/constant_forms.h"
#include "script/machine/instruction_sequences.h"

#include <algorithm>
#include <unordered_map>

namespace {

// All bits set, also after widening to 32 bits, so that masking a frame's base with it keeps the
// base, while 0 drops it.
constexpr int8_t in_frame = -1;
constexpr size_t word_size = sizeof(uint32_t);

/// Several encodings of one operation become one opcode with an explicit operand.
void normalize(Instruction& instruction)
{
    // Splits a cell into the two operand words. A push of an int uses the low word alone, a double
    // needs both.
    const auto become = [&](Opcode opcode, uint64_t operand) {
        instruction.opcode = opcode;
        instruction.first = static_cast<uint32_t>(operand);
        instruction.second = static_cast<uint32_t>(operand >> 32);
    };
    const auto form = std::ranges::find(constant_forms, instruction.opcode, &ConstantForm::opcode);
    if (form != constant_forms.end())
        return become(OP_PUSH_INT, make_cell(form->value));

    switch (instruction.opcode) {
    case OP_PUSH_INT_8: return become(OP_PUSH_INT, instruction.first);
    // The negation wraps in unsigned arithmetic: 5 becomes 4294967291, the bit pattern of -5.
    case OP_PUSH_NEGATED_8: return become(OP_PUSH_INT, -instruction.first);
    // The operand was loaded without its sign, which the cast restores: 65535 becomes -1.
    case OP_PUSH_INT_16: return become(OP_PUSH_INT, make_cell(static_cast<int16_t>(instruction.first)));
    case OP_PUSH_DOUBLE_0: return become(OP_PUSH_DOUBLE, make_cell(0.0));
    case OP_PUSH_DOUBLE_1: return become(OP_PUSH_DOUBLE, make_cell(1.0));
    // Relies on these opcodes being consecutive: OP_DROP_4 gives 2 + 2 = 4.
    case OP_DROP_2:
    case OP_DROP_3:
    case OP_DROP_4:
    case OP_DROP_5: return become(OP_DROP_N, 2u + instruction.opcode - OP_DROP_2);
    case OP_SET_SIZE_8: instruction.opcode = OP_SET_SIZE; break;
    case OP_D_FABS: instruction.opcode = OP_D_ABS; break;
    case OP_COPY_ARRAY: instruction.opcode = OP_COPY_BLOCK; break;
    // The mask has to be set here, because after the fall-through the shared opcode no longer
    // tells a local address from a global one.
    case OP_PUSH_LOCAL_ADDRESS_8: instruction.frame_mask = in_frame; [[fallthrough]];
    case OP_PUSH_GLOBAL_ADDRESS_8:
    case OP_PUSH_GLOBAL_ADDRESS: instruction.opcode = op_push_address; break;
    case OP_LOAD_GLOBAL_INT: instruction.opcode = op_load_variable; break;
    case OP_LOAD_GLOBAL_INT_HOST: instruction.opcode = op_load_host_variable; break;
    case OP_INIT_GLOBAL: instruction.opcode = op_initialize; break;
    case OP_PUSH_LOCAL_ADDRESS:
    case OP_LOAD_LOCAL_INT:
    case OP_LOAD_LOCAL_INT_HOST:
    case OP_INIT_LOCAL: instruction.frame_mask = in_frame; break;
    // An unknown opcode runs as a no-op instead of ending the program.
    default:
        if (instruction.opcode > last_opcode || !stack_effect(instruction.opcode))
            instruction.opcode = OP_NOP;
    }
}

Instruction decode(std::span<const uint8_t> bytes, size_t position)
{
    // Zeros fill up short operands, so the single byte 7 loads as 7 and a missing operand as 0. Of
    // a longer instruction just the first two words are kept.
    std::array<uint8_t, 2 * word_size> operands{};
    std::copy_n(bytes.begin() + 1, std::min(bytes.size() - 1, operands.size()), operands.begin());
    Instruction instruction{.opcode = static_cast<Opcode>(bytes.front()),
                            .position = static_cast<int32_t>(position),
                            .first = load_le<uint32_t>(&operands[0]),
                            .second = load_le<uint32_t>(&operands[word_size])};
    normalize(instruction);
    return instruction;
}

/// A sequence as one number, built up opcode by opcode.
uint64_t extend_key(uint64_t key, Opcode opcode)
{
    // Adding 1 keeps opcode 0 from vanishing: 0 then 5 gives 0x106, while 5 alone gives 6. The
    // largest decoded opcode, 254, still fits its 8 bits, and a key has room for eight opcodes.
    return key << 8 | (opcode + 1u);
}

constexpr int no_handler = -1;

/// The handler of every sequence; a mere beginning of one has `no_handler`.
const std::unordered_map<uint64_t, int>& handlers_by_key()
{
    static const auto handlers = [] {
        std::unordered_map<uint64_t, int> map;
        for (size_t handler = 0; handler < instruction_sequences.count; ++handler) {
            uint64_t key = 0;
            for (const Opcode opcode : instruction_sequences.entries[handler]) {
                key = extend_key(key, opcode);
                // Leaves an existing entry alone, so a sequence that is also the beginning of a
                // longer one keeps its handler.
                map.emplace(key, no_handler);
            }
            // Overwrites, in case a longer sequence has already entered this key as a mere
            // beginning.
            map[key] = static_cast<int>(handler);
        }
        return map;
    }();
    return handlers;
}

} // namespace

DecodedProgram::DecodedProgram(std::span<const uint8_t> code)
{
    size_t position = 0;
    while (position < code.size()) {
        const auto rest = code.subspan(position);
        const size_t length = instruction_length(rest);
        // An instruction cut off by the end of the code is dropped, and the program ends where it
        // would have started.
        if (length > rest.size())
            break;
        instructions_.push_back(decode(rest.first(length), position));
        position += length;
    }
    instructions_.push_back({.opcode = op_end_of_code, .position = static_cast<int32_t>(position)});
    instructions_.push_back({.opcode = op_invalid_position, .position = static_cast<int32_t>(code.size() + 1)});
    // Positions inside an instruction keep this default. With instructions at 0 and 1 in three
    // bytes of code, the table becomes 0, 1, 3, 2: position 2 is an error, position 3 the regular
    // end.
    index_at_.assign(position + 1, static_cast<uint32_t>(instructions_.size() - 1));
    for (size_t index = 0; index + 1 < instructions_.size(); ++index)
        index_at_[static_cast<size_t>(instructions_[index].position)] = static_cast<uint32_t>(index);

    for (size_t index = 0; index < instructions_.size(); ++index) {
        Instruction& instruction = instructions_[index];
        const Opcode opcode = instruction.opcode;
        // The distance may be negative and is stored wrapped; the jump casts it back to a signed
        // number. From index 5 to index 2 it is 4294967293, read as -3.
        if (opcode == OP_JUMP || opcode == OP_JUMP_IF_ZERO || opcode == OP_JUMP_IF_NOT_ZERO)
            instruction.first = static_cast<uint32_t>(index_of(instruction.first) - index);
        else if (opcode == OP_SWITCH)
            read_case_table(instruction, code);
    }
    choose_handlers();
}

size_t DecodedProgram::index_of(int64_t position) const
{
    if (position < 0 || static_cast<uint64_t>(position) >= index_at_.size())
        return instructions_.size() - 1;
    return index_at_[static_cast<size_t>(position)];
}

void DecodedProgram::read_case_table(Instruction& instruction, std::span<const uint8_t> code)
{
    // The clamp is needed because subspan() must not start beyond the end; a table position out of
    // range gives an empty span instead.
    const auto table = code.subspan(std::min<size_t>(instruction.first, code.size()));
    if (table.empty() || table.front() != OP_CASE_TABLE || instruction_length(table) > table.size()) {
        instruction.opcode = op_invalid_position;
        return;
    }
    instruction.first = static_cast<uint32_t>(cases_.size());
    instruction.second = load_le<uint32_t>(&table[1]);
    for (size_t number = 0; number < instruction.second; ++number) {
        // Entries are pairs of value and target after the opcode and the count, so entry 2 starts
        // at byte 1 + 4 + 16 = 21.
        const uint8_t* entry = &table[1 + word_size + number * 2 * word_size];
        cases_.push_back({load_le<int32_t>(entry), index_of(load_le<uint32_t>(entry + word_size))});
    }
}

// The first of several equal values wins. Without a match the run goes on behind the switch, so
// `instruction` must be the element of `instructions_` itself, not a copy.
const Instruction* DecodedProgram::select_case(const Instruction& instruction, int32_t selector) const
{
    const auto cases = std::span(cases_).subspan(instruction.first, instruction.second);
    const auto found = std::ranges::find(cases, selector, &Case::value);
    return found == cases.end() ? &instruction + 1 : &instructions_[found->index];
}

// Every instruction gets the sequence that leads to the end of the code in the fewest dispatches. The instructions
// inside a sequence have their own, so a jump may land anywhere.
void DecodedProgram::choose_handlers()
{
    const auto& handlers = handlers_by_key();
    const size_t count = instructions_.size();
    // For each index the fewest dispatches from there to the end. Filling it backwards means that
    // the entries behind a sequence are known when it is weighed.
    std::vector<size_t> dispatches(count + 1, SIZE_MAX);
    dispatches[count] = 0;

    for (size_t start = count; start-- > 0;) {
        uint64_t key = 0;
        for (size_t last = start; last < std::min(count, start + InstructionSequence::max_length); ++last) {
            key = extend_key(key, instructions_[last].opcode);
            const auto found = handlers.find(key);
            if (found == handlers.end())
                break;
            // Comparing before the 1 is added lets a tie go to the longer sequence, which is tried
            // later: with 2 dispatches left behind either, both cost 3.
            if (found->second != no_handler && dispatches[last + 1] < dispatches[start]) {
                dispatches[start] = dispatches[last + 1] + 1;
                instructions_[start].handler = static_cast<uint16_t>(found->second);
            }
        }
    }
}
