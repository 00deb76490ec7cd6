/*
 * Runs decoded instructions on the interpreter's stack and data segment. For each dispatch,
 * run_sequence() charges the cycles and checks the stack limits for a whole sequence, then
 * run_steps() calls the step() overloads of its opcodes, picked at compile time. A step that
 * answers false ends the run, and error() tells a failure from a regular end. Position, depth,
 * frame and cycle count are kept in members here, so publish_state() must hand them to the
 * interpreter before host code runs, and resume() must follow it.
 */
#pragma once

// What each instruction does. Only the dispatch loop includes this file; it inlines all of it, so that the members of
// Execution live in processor registers.

#include "base/byte_order.h"
#include "script/machine/instruction_sequences.h"
#include "script/machine/interpreter.h"
#include "script/machine/machine_errors.h"
#include "script/machine/script_arithmetic.h"

#include <cmath>

/// One run in progress. Every step answers whether the run goes on.
class Execution {
public:
    // Starts from the depth, frame and cycles in the interpreter's run state, which is how a
    // nested run continues above the outer one. `local_base_` is read through `frame_`, so
    // `frame_` has to be declared before it.
    Execution(Interpreter& interpreter, const Instruction* start)
        : interpreter_(interpreter), next_(start), stack_(interpreter.stack_.get()),
          depth_(interpreter.run_.stack_depth), frame_(interpreter.run_.frame), local_base_(frame_->local_base),
          cycles_left_(interpreter.run_.cycles_left)
    {
        const auto data = interpreter.data();
        data_ = data.data();
        data_size_ = data.size();
    }

    size_t next_handler() const { return next_->handler; }

    // Checks first and runs afterwards, so no step of a sequence runs if its cycles or its stack
    // space do not suffice. With 10 cycles left, sequences of four leave 6, then 2, and the third
    // fails at -2 before its first step.
    template <size_t handler>
    bool run_sequence()
    {
        constexpr InstructionSequence sequence = instruction_sequences.entries[handler];
        constexpr size_t below = sequence.stack_reach().first;
        constexpr size_t above = sequence.stack_reach().second;

        // Set before the checks because fail() takes the position of the error from it.
        current_ = next_;
        // Reaching the end is free, so a program that has used exactly its last cycle still ends
        // without an error.
        if constexpr (sequence.opcodes[0] != op_end_of_code)
            cycles_left_ -= static_cast<int>(sequence.length);
        if (cycles_left_ < 0) [[unlikely]]
            return fail(machine_error::cycle_limit);
        // One unsigned comparison covers both limits. With a capacity of 100, 2 cells needed below
        // and 1 above, the bound is 97: depth 99 gives 97 and passes, depth 100 gives 98 and
        // fails, and depth 1 wraps to a huge number and fails too.
        if (below + above > 0 && depth_ - below > PCode::stack_capacity - below - above) [[unlikely]]
            return fail(machine_error::stack_limits);
        return run_steps<handler>(std::make_index_sequence<sequence.length>());
    }

    /// After the last step: the error that ended the run, or null.
    const char* error() const { return error_; }

private:
    // An empty tag type. Overload resolution on it finds the step while compiling, so no opcode is
    // tested at run time.
    template <Opcode opcode>
    struct Op {
    };

    using Int = int32_t;

    template <size_t handler, size_t... index>
    bool run_steps(std::index_sequence<index...>)
    {
        // `next_` moves on before the step runs, so a jump can overwrite it and a call can save it
        // as the return address. The fold stops at the first false. The opcodes are fixed at
        // compile time, so a step that redirects `next_` has to be the last of its sequence.
        return ((current_ = next_++, step(Op<instruction_sequences.entries[handler].opcodes[index]>())) && ...);
    }

    // --- The stack, whose limits run_sequence() has checked

    bool step(Op<OP_NOP>) { return true; }
    bool step(Op<OP_PUSH_INT>) { return push(current_->first); }
    bool step(Op<OP_PUSH_DOUBLE>) { return push(make_array_cell(current_->first, current_->second)); }
    // Pushes a bare address. The upper half of the cell, where an array keeps its size, stays zero
    // until OP_SET_SIZE or OP_LOAD_SIZE fills it.
    bool step(Op<op_push_address>) { return push(variable_address()); }
    bool step(Op<OP_DROP>) { return drop(1); }
    // The count is an operand, which the limits computed from the opcodes cannot include, hence a
    // check of its own.
    bool step(Op<OP_DROP_N>) { return check(current_->first <= depth_, stack_limits) && drop(current_->first); }
    bool step(Op<OP_DUP>) { return push(top()); }
    bool step(Op<OP_OVER>) { return push(stack_[depth_ - 2]); }
    bool step(Op<OP_SWAP>)
    {
        const Cell b = pop();
        const Cell a = pop();
        return push(b) && push(a);
    }

    // --- Ints

    bool step(Op<OP_I_ADD>)
    {
        return binary<Int>([](Int a, Int b) { return script_add(a, b); });
    }
    bool step(Op<OP_I_SUB>)
    {
        return binary<Int>([](Int a, Int b) { return script_subtract(a, b); });
    }
    bool step(Op<OP_I_MUL>)
    {
        return binary<Int>([](Int a, Int b) { return script_multiply(a, b); });
    }
    bool step(Op<OP_I_DIV>)
    {
        return divide([](Int a, Int b) { return script_divide(a, b); });
    }
    bool step(Op<OP_I_MOD>)
    {
        return divide([](Int a, Int b) { return script_remainder(a, b); });
    }
    bool step(Op<OP_I_SHL>)
    {
        return binary<Int>([](Int a, Int b) { return script_shift_left(a, b); });
    }
    bool step(Op<OP_I_SHR>)
    {
        return binary<Int>([](Int a, Int b) { return script_shift_right(a, b); });
    }
    bool step(Op<OP_I_BIT_AND>) { return binary<Int>(std::bit_and()); }
    bool step(Op<OP_I_BIT_OR>) { return binary<Int>(std::bit_or()); }
    bool step(Op<OP_I_XOR>) { return binary<Int>(std::bit_xor()); }
    // Both operands have been computed by now, so nothing is short-circuited. The result is pushed
    // as an int, 0 or 1.
    bool step(Op<OP_I_AND>) { return binary<Int>(std::logical_and()); }
    bool step(Op<OP_I_OR>) { return binary<Int>(std::logical_or()); }
    bool step(Op<OP_I_EQ>) { return binary<Int>(std::equal_to()); }
    bool step(Op<OP_I_NE>) { return binary<Int>(std::not_equal_to()); }
    bool step(Op<OP_I_GT>) { return binary<Int>(std::greater()); }
    bool step(Op<OP_I_GE>) { return binary<Int>(std::greater_equal()); }
    bool step(Op<OP_I_LT>) { return binary<Int>(std::less()); }
    bool step(Op<OP_I_LE>) { return binary<Int>(std::less_equal()); }
    bool step(Op<OP_I_NOT>) { return push_value(pop<Int>() == 0); }
    bool step(Op<OP_I_COMPLEMENT>) { return push_value(~pop<Int>()); }
    bool step(Op<OP_INT_TO_DOUBLE>) { return push_value(static_cast<double>(pop<Int>())); }

    // --- Doubles

    bool step(Op<OP_D_ADD>) { return binary<double>(std::plus()); }
    bool step(Op<OP_D_SUB>) { return binary<double>(std::minus()); }
    bool step(Op<OP_D_MUL>) { return binary<double>(std::multiplies()); }
    // Unlike the int division, this has no check for zero: in IEEE arithmetic 1.0 / 0.0 is
    // infinity.
    bool step(Op<OP_D_DIV>) { return binary<double>(std::divides()); }
    bool step(Op<OP_D_MOD>)
    {
        return binary<double>([](double a, double b) { return std::fmod(a, b); });
    }
    bool step(Op<OP_D_POW>)
    {
        return binary<double>([](double a, double b) { return std::pow(a, b); });
    }
    bool step(Op<OP_D_AND>) { return binary<double>(std::logical_and()); }
    bool step(Op<OP_D_OR>) { return binary<double>(std::logical_or()); }
    // Comparisons of doubles push an int, because push_value() goes by the type of the result and
    // not of the operands.
    bool step(Op<OP_D_EQ>) { return binary<double>(std::equal_to()); }
    bool step(Op<OP_D_NE>) { return binary<double>(std::not_equal_to()); }
    bool step(Op<OP_D_GT>) { return binary<double>(std::greater()); }
    bool step(Op<OP_D_GE>) { return binary<double>(std::greater_equal()); }
    bool step(Op<OP_D_LT>) { return binary<double>(std::less()); }
    bool step(Op<OP_D_LE>) { return binary<double>(std::less_equal()); }
    bool step(Op<OP_D_NOT>) { return push_value(pop<double>() == 0.0); }
    bool step(Op<OP_D_ABS>) { return push_value(std::fabs(pop<double>())); }
    bool step(Op<OP_D_SIN>) { return push_value(std::sin(pop<double>())); }
    bool step(Op<OP_D_COS>) { return push_value(std::cos(pop<double>())); }
    bool step(Op<OP_D_TAN>) { return push_value(std::tan(pop<double>())); }
    bool step(Op<OP_D_ASIN>) { return push_value(std::asin(pop<double>())); }
    bool step(Op<OP_D_ACOS>) { return push_value(std::acos(pop<double>())); }
    bool step(Op<OP_D_ATAN>) { return push_value(std::atan(pop<double>())); }
    bool step(Op<OP_D_LOG10>) { return push_value(std::log10(pop<double>())); }
    bool step(Op<OP_D_LOG>) { return push_value(std::log(pop<double>())); }
    bool step(Op<OP_D_EXP>) { return push_value(std::exp(pop<double>())); }
    bool step(Op<OP_D_SQRT>) { return push_value(std::sqrt(pop<double>())); }
    // The cast decides the form of the cell: push_value() would push an integer type as an int.
    bool step(Op<OP_D_SIGN>) { return push_value(static_cast<double>(script_sign(pop<double>()))); }
    // Only values below zero give 0.0; negative zero and NaN give 1.0, as neither compares less.
    bool step(Op<OP_D_STEP>) { return push_value(pop<double>() < 0.0 ? 0.0 : 1.0); }
    bool step(Op<OP_DOUBLE_TO_INT>) { return push_value(script_to_int(pop<double>())); }

    // --- Variables

    bool step(Op<op_load_variable>) { return load<Int>(variable_address()); }
    // A byte is widened without a sign and a char with it: the stored bits 0xff load as 255 here
    // and as -1 below.
    bool step(Op<OP_LOAD_BYTE>) { return load<uint8_t>(pop<uint32_t>()); }
    bool step(Op<OP_LOAD_CHAR>) { return load<int8_t>(pop<uint32_t>()); }
    bool step(Op<OP_LOAD_DOUBLE>) { return load<double>(pop<uint32_t>()); }
    // Replaces the address by the word stored there but keeps the size of the source cell. After
    // OP_LOAD_SIZE this completes a reference: if address 40 holds address 300 and size 8, the
    // cell goes from (40, 8) to (300, 8).
    bool step(Op<OP_LOAD_INT>)
    {
        const Cell source = pop();
        const uint32_t address = cell_address(source);
        return check_data(address, sizeof(Int)) &&
               push(make_array_cell(load_le<uint32_t>(data_ + address), cell_size(source)));
    }

    bool step(Op<OP_STORE_INT>) { return store<Int>(); }
    bool step(Op<OP_STORE_BYTE>) { return store<uint8_t>(); }
    // Copies the eight bytes of the cell as they are, so a double needs no conversion and a
    // reference keeps its address and size together.
    bool step(Op<OP_STORE_DOUBLE>) { return store<Cell>(); }
    bool step(Op<OP_STORE_REFERENCE>) { return store<Cell>(); }

    bool step(Op<OP_PRE_INC_INT>) { return modify<Int>(+1, Yield::new_value); }
    bool step(Op<OP_PRE_DEC_INT>) { return modify<Int>(-1, Yield::new_value); }
    bool step(Op<OP_POST_INC_INT>) { return modify<Int>(+1, Yield::old_value); }
    bool step(Op<OP_POST_DEC_INT>) { return modify<Int>(-1, Yield::old_value); }
    bool step(Op<OP_PRE_INC_BYTE>) { return modify<uint8_t>(+1, Yield::new_value); }
    bool step(Op<OP_PRE_DEC_BYTE>) { return modify<uint8_t>(-1, Yield::new_value); }
    bool step(Op<OP_POST_INC_BYTE>) { return modify<uint8_t>(+1, Yield::old_value); }
    bool step(Op<OP_POST_DEC_BYTE>) { return modify<uint8_t>(-1, Yield::old_value); }
    bool step(Op<OP_PRE_INC_CHAR>) { return modify<int8_t>(+1, Yield::new_value); }
    bool step(Op<OP_PRE_DEC_CHAR>) { return modify<int8_t>(-1, Yield::new_value); }
    bool step(Op<OP_POST_INC_CHAR>) { return modify<int8_t>(+1, Yield::old_value); }
    bool step(Op<OP_POST_DEC_CHAR>) { return modify<int8_t>(-1, Yield::old_value); }
    bool step(Op<OP_PRE_INC_DOUBLE>) { return modify<double>(+1, Yield::new_value); }
    bool step(Op<OP_PRE_DEC_DOUBLE>) { return modify<double>(-1, Yield::new_value); }
    bool step(Op<OP_POST_INC_DOUBLE>) { return modify<double>(+1, Yield::old_value); }
    bool step(Op<OP_POST_DEC_DOUBLE>) { return modify<double>(-1, Yield::old_value); }

    // The initial bytes follow the opcode and two operand words in the byte code, so they are
    // copied from there, 9 bytes after the start of the instruction. The source has no check here;
    // it relies on the decoder having dropped an instruction that does not fit in the code.
    bool step(Op<op_initialize>)
    {
        constexpr int header_size = 1 + 2 * sizeof(uint32_t);
        const uint32_t address = variable_address();
        const uint8_t* const source = interpreter_.machine_.code().data() + current_->position + header_size;
        return copy_to(address, source, current_->second) && push(address);
    }

    // The destination lies on top of the source. Both ranges are checked before a byte is written,
    // and they may overlap.
    bool step(Op<OP_COPY_BLOCK>)
    {
        const auto destination = pop<uint32_t>();
        const auto source = pop<uint32_t>();
        return check_data(source, current_->first) && copy_to(destination, data_ + source, current_->first);
    }

    // --- Arrays

    bool step(Op<OP_SET_SIZE>) { return push(make_array_cell(pop<uint32_t>(), current_->first)); }

    // Reads the upper word of the reference stored at the address, but leaves the address itself
    // in the cell for a following OP_LOAD_INT.
    bool step(Op<OP_LOAD_SIZE>)
    {
        const auto address = pop<uint32_t>();
        return check_data(address, sizeof(Cell)) &&
               push(make_array_cell(address, load_le<uint32_t>(data_ + address + sizeof address)));
    }

    bool step(Op<OP_SCALE_INDEX>)
    {
        return binary<Int>([](Int index, Int step) { return script_scale_index(index, step); });
    }

    // Moves into an array and shrinks its size to what remains: (100, 40) with offset 8 becomes
    // (108, 32). The offset is unsigned, so a negative one such as -4 turns into 4294967292 and
    // fails the same comparison. An offset equal to the size fails as well.
    bool step(Op<OP_SIZE_CHK_I_ADD>)
    {
        const auto offset = pop<uint32_t>();
        const Cell array = pop();
        return check(offset < cell_size(array), machine_error::array_bounds) &&
               push(make_array_cell(cell_address(array) + offset, cell_size(array) - offset));
    }

    // Takes a signed offset and raises no error: (100, 40) with -4 becomes (96, 44), and with 50
    // it becomes (150, 0), which fails any later OP_SIZE_CHK_I_ADD. The 64-bit subtraction keeps
    // the size from wrapping before it is clamped.
    bool step(Op<OP_ARRAY_OFFSET>)
    {
        const auto offset = pop<Int>();
        const Cell array = pop();
        const auto size = std::clamp<int64_t>(int64_t{cell_size(array)} - offset, 0, UINT32_MAX);
        return push(make_array_cell(cell_address(array) + static_cast<uint32_t>(offset), static_cast<uint32_t>(size)));
    }

    // --- Jumps

    bool step(Op<OP_END>) { return false; }
    bool step(Op<op_end_of_code>) { return false; }
    bool step(Op<op_invalid_position>) { return fail(machine_error::code_position); }
    bool step(Op<OP_JUMP>) { return jump_if(true); }
    bool step(Op<OP_JUMP_IF_ZERO>) { return jump_if(pop<Int>() == 0); }
    bool step(Op<OP_JUMP_IF_NOT_ZERO>) { return jump_if(pop<Int>() != 0); }
    bool step(Op<OP_JUMP_POPPED>) { return jump_to_popped_if(true); }
    // The condition lies on top of the target: it is popped here, as the argument, before the
    // called function pops the target.
    bool step(Op<OP_JUMP_POPPED_IF_ZERO>) { return jump_to_popped_if(pop<Int>() == 0); }
    bool step(Op<OP_JUMP_POPPED_IF_NOT_ZERO>) { return jump_to_popped_if(pop<Int>() != 0); }
    bool step(Op<OP_SWITCH>)
    {
        next_ = interpreter_.program_->select_case(*current_, pop<Int>());
        return true;
    }

    // --- Functions

    bool step(Op<OP_CALL>) { return call(false); }
    bool step(Op<OP_CALL_SIZED>) { return call(true); }

    // Tells how far this function's locals reach, which is where call() puts those of the next
    // one: base 1000 and size 64 give the callee base 1064. The sum is made in size_t so that it
    // cannot wrap in 32 bits.
    bool step(Op<OP_SET_LOCAL_SIZE>)
    {
        frame_->local_size = current_->first;
        return check(size_t{local_base_} + current_->first <= data_size_, machine_error::local_storage);
    }

    // Counts down from the depth at the call: at depth 5, argument 0 is cell 4. A number that is
    // too large wraps to a huge index, which the check refuses.
    bool step(Op<OP_GET_ARGUMENT>)
    {
        const size_t index = frame_->stack_depth - pop<uint32_t>() - 1;
        return check(index < depth_, stack_limits) && push(stack_[index]);
    }

    // The number lies on top of the result. It counts from 1 where arguments count from 0, so at
    // call depth 5 number 1 overwrites cell 4, that of argument 0. The check uses the depth after
    // both pops.
    bool step(Op<OP_SET_RESULT>)
    {
        const size_t index = frame_->stack_depth - pop<uint32_t>();
        const Cell result = pop();
        if (!check(index < depth_, stack_limits))
            return false;
        stack_[index] = result;
        return true;
    }

    // A frame without a return address was not entered by call(), so there is no calling script
    // function to go back to. The stack depth is left alone; cells that the function has not
    // dropped remain for the caller.
    bool step(Op<OP_RETURN>)
    {
        if (!check(frame_->return_to != nullptr, machine_error::return_from_hook))
            return false;
        next_ = frame_->return_to;
        local_base_ = (--frame_)->local_base;
        return true;
    }

    // --- Host attributes: all opcodes without a step of their own

    template <Opcode opcode>
    bool step(Op<opcode>)
    {
        // Stops the build if an opcode of another kind has no step and ends up in this template.
        static_assert(opcode == OP_HOST_ACTION || (opcode & host_form_bit));
        constexpr StackEffect effect = *stack_effect(opcode);

        // The effect tells the forms apart: with nothing taken the address comes from the
        // operands, otherwise from the stack, and a second cell taken is the value beneath it.
        const uint32_t address = effect.taken == 0 ? variable_address() : pop<uint32_t>();
        Cell value = effect.taken == 2 ? pop() : 0;
        // Must come after the pops, so that a nested run sees the depth without the operands.
        publish_state();
        if (!resume(interpreter_.access_host(*current_, address, value)))
            return false;
        return effect.left == 0 || push(value);
    }

    // --- What the steps are made of

    enum class Yield { old_value, new_value };

    static constexpr const char* stack_limits = machine_error::stack_limits;

    // Answers false so that a step can return it directly. The position is that of the failing
    // instruction, not of the start of its sequence, once the steps are running.
    bool fail(const char* error)
    {
        interpreter_.run_.position = current_->position;
        error_ = error;
        return false;
    }

    bool check(bool condition, const char* error) { return __builtin_expect(condition, true) || fail(error); }

    // The size is a size_t, so with 64 bits the sum cannot wrap: address 4294967295 and size 4
    // make 4294967299, which is refused.
    bool check_data(uint32_t address, size_t size)
    {
        return check(address + size <= data_size_, machine_error::data_address);
    }

    // Adds the frame's base without a branch: with base 1000, operand 8 means 1008 under a full
    // mask and 8 under a zero mask. The result is not checked here; loads, stores and copies do
    // that.
    uint32_t variable_address() const
    {
        return current_->first + (local_base_ & static_cast<uint32_t>(current_->frame_mask));
    }

    Cell top() const { return stack_[depth_ - 1]; }

    // Has no check of its own and relies on the one made for the whole sequence.
    template <typename T = Cell>
    T pop()
    {
        return cell_value<T>(stack_[--depth_]);
    }

    bool drop(size_t count)
    {
        depth_ -= count;
        return true;
    }

    bool push(Cell cell)
    {
        stack_[depth_++] = cell;
        return true;
    }

    /// Pushes a double, or any integer or bool as an int.
    bool push_value(auto value) { return push(make_cell(+value)); }

    template <typename T>
    bool binary(auto operation)
    {
        // The right operand was pushed last, so it has to be popped first; subtraction, shifts and
        // comparisons depend on it.
        const T b = pop<T>();
        const T a = pop<T>();
        return push_value(operation(a, b));
    }

    bool divide(auto operation)
    {
        // Looks at the divisor while it is still on the stack, since binary() pops both operands
        // itself.
        return check(cell_value<Int>(top()) != 0, machine_error::division_by_zero) && binary<Int>(operation);
    }

    template <typename T>
    bool load(uint32_t address)
    {
        return check_data(address, sizeof(T)) && push_value(load_le<T>(data_ + address));
    }

    template <typename T>
    bool store()
    {
        // The address lies on top of the value. Nothing is pushed back.
        const auto address = pop<uint32_t>();
        const T value = pop<T>();
        if (!check_data(address, sizeof value))
            return false;
        store_le<T>(data_ + address, value);
        return true;
    }

    template <typename T>
    bool modify(int64_t difference, Yield yield)
    {
        const auto address = pop<uint32_t>();
        if (!check_data(address, sizeof(T)))
            return false;
        const T old_value = load_le<T>(data_ + address);
        // Adds in 64 bits for integers, so 2147483647 + 1 does not overflow, and then cuts to the
        // variable's type: a byte of 255 becomes 0, a char of 127 becomes -128.
        const T new_value = static_cast<T>(old_value + difference);
        store_le<T>(data_ + address, new_value);
        return push_value(yield == Yield::old_value ? old_value : new_value);
    }

    bool copy_to(uint32_t address, const uint8_t* source, size_t size)
    {
        if (!check_data(address, size))
            return false;
        std::memmove(data_ + address, source, size);
        return true;
    }

    bool jump_if(bool condition)
    {
        // The distance counts from the jump itself, not from `next_`, which is already one
        // further.
        if (condition)
            next_ = current_ + static_cast<int32_t>(current_->first);
        return true;
    }

    bool jump_to_popped_if(bool condition)
    {
        // Popped whether or not the jump is taken, so both paths leave the stack equally deep.
        const auto target = pop<uint32_t>();
        if (condition)
            next_ = interpreter_.program_->at(target);
        // Running on into the error entry would fail as well, but with that entry's position;
        // failing here reports the jump.
        return check(next_->opcode != op_invalid_position, machine_error::code_position);
    }

    bool call(bool sized)
    {
        const auto id = pop<uint32_t>();
        // Applies to native functions too, although they take no frame.
        if (!check(frame_ != &interpreter_.frames_.back(), machine_error::frame_limit))
            return false;

        const auto& entries = interpreter_.function_entries_;
        // An id without a script entry is passed to the host, whose answer is an error or null.
        // `sized` matters just there.
        if (id >= entries.size() || !entries[id]) {
            publish_state();
            return resume(interpreter_.call_native(id, sized));
        }
        // Uses the caller's frame and so must precede the step to the next one. The saved depth no
        // longer includes the function's id, so the topmost cell is argument 0.
        local_base_ += frame_->local_size;
        *++frame_ = {.local_base = local_base_, .return_to = next_, .stack_depth = depth_};
        next_ = entries[id];
        return true;
    }

    /// Before host code runs, which may ask for the position, reset the cycle counter or start a nested run.
    void publish_state()
    {
        Interpreter::RunState& run = interpreter_.run_;
        run.frame = frame_;
        run.stack_depth = depth_;
        run.cycles_left = cycles_left_;
        run.position = current_->position;
    }

    // Takes back the cycle count, which host code may have changed. Depth and frame are not read
    // again, so a nested run has to leave the cells and frames below it in place.
    bool resume(const char* error)
    {
        cycles_left_ = interpreter_.run_.cycles_left;
        return check(error == nullptr, error);
    }

    Interpreter& interpreter_;
    const Instruction* current_ = nullptr;
    const Instruction* next_;
    Cell* const stack_;
    // The number of cells in use, and so the index of the next free one.
    size_t depth_;
    Interpreter::Frame* frame_;
    uint32_t local_base_;
    int cycles_left_;
    // Fetched once, in the constructor; the segment must not move in memory while this object is
    // running.
    uint8_t* data_ = nullptr;
    size_t data_size_ = 0;
    const char* error_ = nullptr;
};
