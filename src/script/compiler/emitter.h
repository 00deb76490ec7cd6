#pragma once

#include "script/compiler/constant.h"
#include "script/compiler/operand.h"
#include "script/machine/opcodes.h"

class PCode;
class ScriptCompiler;

namespace script {

/// Writes instructions into the host's machine, in the forms that the compiler's options ask for.
class Emitter {
public:
    explicit Emitter(ScriptCompiler& host);

    bool checked_arrays() const;
    int position() const;
    void set_line(int line);

    void emit_op(Opcode opcode);
    void emit_op(Opcode opcode, uint32_t operand);
    /// Emits an operator and lets the machine shorten the last instructions.
    void emit_reduced(Opcode opcode);
    void reduce();

    void push_int(int32_t value);
    void push(Constant value);
    void push_address(uint32_t address, bool local);
    /// With checked arrays, gives the address on the stack its size word.
    void set_size(uint32_t size);
    /// Turns the index on the stack into a byte offset.
    void scale_index(int32_t element_size);
    void drop(int count);
    /// Code that copies the bytes to the address and pushes that address.
    void emit_data_block(uint32_t address, bool local, std::span<const uint8_t> bytes);

    /// The operand for the value that the code so far leaves on the stack.
    Operand value(ScriptType type) const;

    /// Converts the value on top of the stack if one type is an integer and the other double.
    void convert(ScriptType from, ScriptType to);
    /// The same for a value that later code has covered.
    void convert_earlier(const Operand& value, ScriptType to);

    uint32_t new_label() { return ++label_count_; }
    /// Directs the jumps to the label that lie behind `from` to the current position.
    void place_label(uint32_t label, int from);

private:
    ScriptCompiler& host_;
    PCode& program_;
    uint32_t label_count_ = 0;
};

} // namespace script
