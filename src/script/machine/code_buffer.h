#pragma once

#include "script/machine/instruction_window.h"
#include "script/machine/opcodes.h"

#include <vector>

/// The byte code of a program while the compiler builds it, with the source line of every byte.
///
/// An emission goes to the given position, moving later bytes up; without one, to the insert position if that is set,
/// else to the end.
class CodeBuffer {
public:
    static constexpr int no_position = -1;

    /// What the reducer found out about a constant array index.
    enum class IndexCheck { passed, out_of_bounds };

    std::span<const uint8_t> code() const { return code_; }
    int code_length() const { return static_cast<int>(code_.size()); }
    /// Where the next emission goes.
    int code_position() const { return insert_position_ == no_position ? code_length() : insert_position_; }
    /// The code length stands for `no_position`.
    void set_insert_position(int position);

    /// The line that the following emissions belong to.
    void set_source_line(int line) { source_line_ = line; }
    /// The line, within its own file, that produced the byte at `position`; 0 outside the code.
    int line_at(int position) const;

    /// Emits an opcode. Operands and inline data take the functions below, which keep them from the reducer.
    void emit_byte(uint8_t opcode, int position = no_position);
    void emit_word(uint32_t value, int position = no_position);
    /// Emits the `count` low bytes of `value`, at most 4.
    void emit_bytes(uint32_t value, int count, int position = no_position);
    void emit_data(std::span<const uint8_t> bytes, int position = no_position);
    void emit_zeros(size_t count, int position = no_position);

    void emit_push_int(int32_t value, bool short_forms);
    void emit_push_double(double value, bool short_forms);
    void emit_push_address(uint32_t address, bool local, bool short_forms);
    void emit_set_size(uint32_t size, bool short_forms);
    void emit_drop(int count, bool short_forms);

    // Overwrite emitted bytes; a patch that does not lie inside the code is ignored.
    void patch_word(uint32_t value, int position);
    void patch_bytes(uint32_t value, int count, int position);
    /// Without a position, changes the byte emitted last.
    void or_code_byte(uint8_t bits, int position = no_position);
    /// Turns the jumps to `label` at or after `from` into jumps to `target`.
    void patch_jumps(int from, uint32_t label, int target);

    /// Replaces the last appended instructions by shorter ones, if they match one of a few patterns. The compiler
    /// answers `out_of_bounds` with the warning "Array bounds violated".
    IndexCheck reduce(bool optimize);
    /// Keeps the reducer from touching the code emitted so far.
    void reset_window() { window_.clear(); }

protected:
    /// Changes whenever the code does.
    uint64_t code_revision() const { return revision_; }

private:
    bool appends(int position) const;
    void write(std::span<const uint8_t> bytes, int position);
    void overwrite(std::span<const uint8_t> bytes, int position);
    void record_logical(uint8_t kind, int32_t operand, int position = no_position);
    void write_instruction(Opcode opcode, uint64_t operand = 0, int operand_size = 0);
    void drop_logical(int count);
    void merge_drops(bool optimize);
    IndexCheck fold_index(bool optimize);
    void shorten_byte_store(bool optimize);

    std::vector<uint8_t> code_;
    std::vector<int> lines_;
    InstructionWindow window_;
    int insert_position_ = no_position;
    int last_emitted_ = no_position;
    int source_line_ = 0;
    uint64_t revision_ = 0;
};
