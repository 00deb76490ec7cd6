// The peephole reducer of CodeBuffer. Patterns are written oldest instruction first; window_[0] is the newest.

#include "script/machine/code_buffer.h"
#include "script/machine/script_arithmetic.h"

// Compares the newest instructions with a fixed set of sequences and handles the first that fits.
// The operands must be read before drop_logical, which removes the entries that hold them.
// fold_index is the one branch that can answer out_of_bounds. Without `optimize`, merge_drops
// changes nothing, while the constant folds still take place.
CodeBuffer::IndexCheck CodeBuffer::reduce(bool optimize)
{
    // The rewrites cut instructions off the end of the code, so nothing is reduced while an insert
    // position is set.
    if (insert_position_ != no_position)
        return IndexCheck::passed;

    if (window_.ends_with({OP_DROP, OP_DROP})) {
        merge_drops(optimize);
    } else if (window_.ends_with({OP_PUSH_INT, OP_PUSH_INT, OP_SWAP, OP_I_SUB})) {
        // The swap makes the second constant the minuend: pushes of 3 and then 10 give 10 - 3 = 7.
        const int32_t difference = script_subtract(window_[2].operand, window_[3].operand);
        drop_logical(4);
        emit_push_int(difference, optimize);
    } else if (window_.ends_with({OP_PUSH_INT, OP_PUSH_INT, OP_I_MUL})) {
        const int32_t product = script_multiply(window_[2].operand, window_[1].operand);
        drop_logical(3);
        emit_push_int(product, optimize);
    } else if (window_.ends_with({OP_PUSH_INT, OP_PUSH_INT, OP_SCALE_INDEX})) {
        // Index 2^30 with elements of 4 bytes gives INT32_MAX, not a wrapped 0, so fold_index
        // still finds it out of bounds.
        const int32_t offset = script_scale_index(window_[2].operand, window_[1].operand);
        drop_logical(3);
        emit_push_int(offset, optimize);
    } else if (window_.ends_with({OP_SET_SIZE, OP_PUSH_INT, OP_SIZE_CHK_I_ADD})) {
        return fold_index(optimize);
    } else if (window_.ends_with({OP_PUSH_GLOBAL_ADDRESS, OP_PUSH_INT, OP_I_ADD})) {
        const int32_t address = script_add(window_[2].operand, window_[1].operand);
        drop_logical(3);
        emit_push_address(static_cast<uint32_t>(address), false, optimize);
    } else if (window_.ends_with({OP_SWAP, OP_STORE_BYTE})) {
        shorten_byte_store(optimize);
    }
    return IndexCheck::passed;
}

// `count` must be at least 1, as the oldest of the dropped entries tells where to cut. code_ and
// lines_ run in step and must shrink to the same length.
void CodeBuffer::drop_logical(int count)
{
    const auto length = static_cast<size_t>(window_[static_cast<size_t>(count - 1)].position);
    code_.resize(length);
    lines_.resize(length);
    window_.forget_newest(count);
}

void CodeBuffer::merge_drops(bool optimize)
{
    // Counts of 200 and 55 merge into 255; 200 and 56 exceed the limit, and both drops stay.
    const int count = window_[1].operand + window_[0].operand;
    if (!optimize || count > UINT8_MAX)
        return;
    drop_logical(2);
    emit_drop(count, optimize);
}

// An index out of bounds stays in the code, so that the run is checked too.
CodeBuffer::IndexCheck CodeBuffer::fold_index(bool optimize)
{
    const int32_t offset = window_[1].operand;
    const int32_t size = window_[2].operand;
    if (offset < 0 || offset >= size)
        return IndexCheck::out_of_bounds;

    // Address 100 with size 10 and offset 4 becomes address 104 with size 6, so a further index is
    // checked against the rest of the array. Without a constant address, the instructions stay as
    // they are.
    if (window_[3].kind == OP_PUSH_GLOBAL_ADDRESS) {
        const int32_t address = script_add(window_[3].operand, offset);
        drop_logical(4);
        emit_push_address(static_cast<uint32_t>(address), false, optimize);
        emit_set_size(static_cast<uint32_t>(size - offset), optimize);
    }
    return IndexCheck::passed;
}

// Stores a constant or a global byte into a global byte without the exchange and without the unused array sizes.
void CodeBuffer::shorten_byte_store(bool optimize)
{
    constexpr Opcode global = OP_PUSH_GLOBAL_ADDRESS;
    constexpr Opcode size = OP_SET_SIZE;

    int length = 0;
    size_t source_age = 2;
    if (window_.ends_with({global, global, OP_LOAD_BYTE, OP_SWAP, OP_STORE_BYTE})) {
        length = 5;
        source_age = 3;
    } else if (window_.ends_with({global, size, global, size, OP_LOAD_BYTE, OP_SWAP, OP_STORE_BYTE})) {
        length = 7;
        source_age = 4;
    } else if (window_.ends_with({global, OP_PUSH_INT, OP_SWAP, OP_STORE_BYTE})) {
        length = 4;
    } else if (window_.ends_with({global, size, OP_PUSH_INT, OP_SWAP, OP_STORE_BYTE})) {
        length = 5;
    } else {
        return;
    }

    // Copied, because drop_logical forgets the entry before its operand is emitted again.
    const InstructionWindow::Entry source = window_[source_age];
    // The destination was pushed first, so it is the oldest entry of the sequence.
    const auto destination = static_cast<uint32_t>(window_[static_cast<size_t>(length - 1)].operand);
    drop_logical(length);
    if (source.kind == OP_PUSH_INT) {
        emit_push_int(source.operand, optimize);
    } else {
        emit_push_address(static_cast<uint32_t>(source.operand), false, optimize);
        emit_byte(OP_LOAD_BYTE);
    }
    // Pushed after the value, the address lies where the swap would have put it.
    emit_push_address(destination, false, optimize);
    emit_byte(OP_STORE_BYTE);
}
