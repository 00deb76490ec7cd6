/*
 * Builds a list of opcode sequences while the program is compiled. The table's constructor first
 * enters each opcode that has a stack effect, then has one method per kind of expression or
 * statement append longer runs. Those methods nest named parts in braces, and the constructor of a
 * sequence flattens them in execution order. Opcodes and entries are appended through at(), so a
 * run or a table that outgrows its limit stops the build.
 */
#pragma once

// The interpreter has one handler for each sequence of this table: every single instruction, and the runs of
// instructions that compiled code is full of. A run costs one dispatch, one stack check and one cycle check, and its
// intermediate values stay in registers. The table changes speed only, never behaviour.

#include "script/machine/stack_effect.h"

#include <algorithm>

/// Decoded opcodes in a row. Only the last may jump, call or drop a variable number of cells.
struct InstructionSequence {
    // The longest run uses all 8: an array parameter (3), its index (1), the scaled and checked
    // offset (3) and a load (1).
    static constexpr size_t max_length = 8;

    constexpr InstructionSequence() = default;
    // Has to stay implicit: the braces passed to add mix single opcodes with whole sequences.
    constexpr InstructionSequence(Opcode opcode) : opcodes{opcode}, length(1) {}
    constexpr InstructionSequence(std::initializer_list<InstructionSequence> parts)
    {
        // A part of length 0 adds nothing, so an empty Sequence() can stand for an optional step.
        for (const auto& part : parts) {
            for (const Opcode opcode : part)
                opcodes.at(length++) = opcode;
        }
    }

    constexpr const Opcode* begin() const { return opcodes.data(); }
    constexpr const Opcode* end() const { return opcodes.data() + length; }

    /// How far below and above its starting depth the sequence reaches into the stack.
    constexpr std::pair<size_t, size_t> stack_reach() const
    {
        // Depth counts from the start of the sequence. A push that leaves 1, then an addition that
        // takes 2 and leaves 1, moves it 0, 1, -1, 0. The result is {1, 1}: one cell below and one
        // above are touched, although the net change is 0.
        int depth = 0;
        int lowest = 0;
        int highest = 0;
        for (const Opcode opcode : *this) {
            // Netting taken and left would hide the low point: an addition alone would seem to
            // reach down 1 cell instead of 2. Every opcode of the sequence must have a stack
            // effect.
            depth -= stack_effect(opcode)->taken;
            lowest = std::min(lowest, depth);
            depth += stack_effect(opcode)->left;
            highest = std::max(highest, depth);
        }
        return {static_cast<size_t>(-lowest), static_cast<size_t>(highest)};
    }

    std::array<Opcode, max_length> opcodes{};
    size_t length = 0;
};

class InstructionSequenceTable {
public:
    static constexpr size_t capacity = 320;

    constexpr InstructionSequenceTable()
    {
        // Slots from count on hold a single OP_NOP, so no entry is empty.
        entries.fill(OP_NOP);
        for (size_t opcode = 0; opcode < stack_effects.size(); ++opcode) {
            if (stack_effects[opcode])
                add(static_cast<Opcode>(opcode));
        }
        add_int_expressions();
        add_double_expressions();
        add_conditions();
        add_assignments();
        add_array_accesses();
        add_calls();
    }

    std::array<InstructionSequence, capacity> entries{};
    size_t count = 0;

private:
    using Sequence = InstructionSequence;

    static constexpr std::array int_operands{OP_PUSH_INT, op_load_variable};
    static constexpr Sequence load_double{op_push_address, OP_LOAD_DOUBLE};
    static constexpr Sequence store_int{op_push_address, OP_STORE_INT};
    static constexpr Sequence store_double{op_push_address, OP_STORE_DOUBLE};

    constexpr void add(const Sequence& sequence) { entries.at(count++) = sequence; }

    constexpr void add_int_expressions()
    {
        for (const Opcode operand : int_operands) {
            for (const Opcode operation : {OP_I_ADD, OP_I_SUB, OP_I_MUL, OP_I_DIV, OP_I_MOD, OP_I_BIT_AND, OP_I_BIT_OR,
                                           OP_I_XOR, OP_I_SHL, OP_I_SHR, OP_I_EQ, OP_I_LT}) {
                // The short form finds its left operand on the stack already; the long one loads
                // it from a variable.
                add({operand, operation});
                add({op_load_variable, operand, operation});
            }
            // Also joins the two pushes of an operation with the constant on the left, as in 12 -
            // x.
            add({operand, op_load_variable});
        }
        add({op_push_address, OP_LOAD_BYTE});
        add({op_push_address, OP_LOAD_CHAR});
    }

    constexpr void add_double_expressions()
    {
        for (const Opcode operation : {OP_D_ADD, OP_D_SUB, OP_D_MUL, OP_D_DIV}) {
            for (const Sequence& operand : {Sequence(OP_PUSH_DOUBLE), load_double}) {
                add({operand, operation});
                add({load_double, operand, operation});
            }
            // The loop above puts a variable on the left; this is the constant on the left, as in
            // 2.0 / x.
            add({OP_PUSH_DOUBLE, load_double, operation});
            add({operation, store_double});
        }
        add(load_double);
        add({op_load_variable, OP_INT_TO_DOUBLE});
        add({OP_PUSH_INT, OP_INT_TO_DOUBLE});
    }

    constexpr void add_conditions()
    {
        // The forms fit two operands already on the stack, a constant right operand, and a
        // variable compared with a constant or a variable, as in i < 10.
        for (const Opcode comparison : {OP_I_EQ, OP_I_NE, OP_I_LT, OP_I_LE, OP_I_GT, OP_I_GE}) {
            add({comparison, OP_JUMP_IF_ZERO});
            add({OP_PUSH_INT, comparison, OP_JUMP_IF_ZERO});
            for (const Opcode operand : int_operands)
                add({op_load_variable, operand, comparison, OP_JUMP_IF_ZERO});
        }
        for (const Opcode comparison : {OP_D_LT, OP_D_LE, OP_D_GT, OP_D_GE, OP_I_AND, OP_I_OR, OP_I_NOT})
            add({comparison, OP_JUMP_IF_ZERO});
        add({op_load_variable, OP_JUMP_IF_ZERO});
    }

    constexpr void add_assignments()
    {
        for (const Opcode store : {OP_STORE_INT, OP_STORE_BYTE, OP_STORE_DOUBLE}) {
            add({op_push_address, store});
            // A store expects the address on top and the value below it. Code that pushed the
            // address first needs the swap; code ending in store_int does not.
            add({OP_SWAP, store});
        }
        for (const Opcode operand : int_operands) {
            add({operand, store_int});
            add({operand, OP_SWAP, OP_STORE_INT});
            add({operand, OP_SWAP, OP_STORE_BYTE});
            // Fits i = 2 + i followed by a jump, as at the end of a counting loop.
            add({operand, op_load_variable, OP_I_ADD, store_int, OP_JUMP});
        }
        for (const Opcode operation : {OP_I_ADD, OP_I_SUB, OP_I_MUL, OP_I_BIT_AND, OP_I_XOR})
            add({operation, store_int});
        add({op_load_variable, OP_I_ADD, store_int});
        add({load_double, OP_D_ADD, store_double});
        // The step leaves a value in place of the address, and the drop discards it, so the run
        // ends at the depth it began with.
        for (const Opcode step : {OP_POST_INC_INT, OP_POST_DEC_INT, OP_PRE_INC_INT, OP_PRE_DEC_INT}) {
            add({op_push_address, step, OP_DROP});
            add({op_push_address, step, OP_DROP, OP_JUMP});
        }
    }

    constexpr void add_array_accesses()
    {
        constexpr Sequence variable{op_push_address, OP_SET_SIZE};
        // OP_LOAD_SIZE must come first, because OP_LOAD_INT replaces the address that it reads
        // from. For a parameter at 100, the size word comes from 104 and then the array's address
        // from 100.
        constexpr Sequence parameter{op_push_address, OP_LOAD_SIZE, OP_LOAD_INT};
        // With index 3 and element size 8 the offset is 24, and a size word of 80 drops to 56.
        constexpr Sequence add_scaled{OP_PUSH_INT, OP_SCALE_INDEX, OP_SIZE_CHK_I_ADD};

        for (const Sequence& array : {variable, parameter}) {
            add(array);
            add({array, op_load_variable});
            // The empty load ends the run with the element's address, for code that does something
            // other than load it.
            for (const Sequence& load : {Sequence(), Sequence(OP_LOAD_INT), Sequence(OP_LOAD_DOUBLE)})
                add({array, op_load_variable, add_scaled, load});
            // Elements of one byte need no scaling, since the index is already the offset.
            for (const Sequence& load : {Sequence(), Sequence(OP_LOAD_BYTE), Sequence(OP_LOAD_CHAR)})
                add({array, op_load_variable, OP_SIZE_CHK_I_ADD, load});
        }
        for (const Sequence& load : {Sequence(), Sequence(OP_LOAD_INT), Sequence(OP_LOAD_DOUBLE)}) {
            add({add_scaled, load});
            add({op_load_variable, add_scaled, load});
        }
        add({OP_SIZE_CHK_I_ADD, OP_LOAD_BYTE});
        add({variable, OP_LOAD_BYTE});
        add({variable, OP_LOAD_INT});
        add({op_push_address, OP_LOAD_INT});
    }

    constexpr void add_calls()
    {
        // The pushed number selects the result cell, arguments + 1: it is 3 in a function with two
        // arguments. The value to return must already lie below it.
        constexpr Sequence return_value{OP_PUSH_INT, OP_SET_RESULT, OP_RETURN};

        add({OP_PUSH_INT, OP_CALL});
        add({OP_PUSH_INT, OP_CALL_SIZED});
        for (const Opcode store : {OP_STORE_INT, OP_STORE_DOUBLE, OP_STORE_REFERENCE}) {
            // Copies an argument into a variable. Arguments are numbered back from the last, so
            // the first of three is number 2.
            const Sequence take_argument{OP_PUSH_INT, OP_GET_ARGUMENT, op_push_address, store};
            add(take_argument);
            add({take_argument, OP_SET_LOCAL_SIZE});
        }
        add(return_value);
        add({op_load_variable, return_value});
        add({OP_I_ADD, return_value});
    }
};

constexpr InstructionSequenceTable instruction_sequences;
