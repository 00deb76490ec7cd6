#pragma once

#include "script/compiler/operand.h"
#include "script/machine/opcodes.h"

class ScriptCompiler;

namespace script {

class Emitter;

enum class LoadMode { read, post_increment, post_decrement, pre_increment, pre_decrement };

/// Emits the code that reads and writes places, directly or through their host attribute.
class MemoryAccess {
public:
    MemoryAccess(ScriptCompiler& host, Emitter& emitter) : host_(host), emitter_(emitter) {}

    /// A variable used as a value. The value of a struct, an array or a string is its address.
    Operand read(Operand place);
    /// `++` and `--`, before or behind a variable.
    Operand step(const Operand& place, LoadMode mode);

    /// Answers the type of the value pushed.
    ScriptType emit_load(const Operand& place, LoadMode mode);
    /// Converts and stores the value on top of the stack. A computed address lies below it.
    void emit_store(const Operand& place, ScriptType value_type);

    /// Leaves the address of the object on the stack.
    void push_address(const Operand& place);
    /// The same, with its size word if arrays are checked.
    void push_sized_address(const Operand& place);

private:
    void emit_access(Opcode opcode, uint32_t attribute);
    void emit_direct_int_load(const Operand& place, uint32_t attribute);

    ScriptCompiler& host_;
    Emitter& emitter_;
};

/// A database signal that stands without a member means its raw value; any other place means itself.
Operand with_raw_signal_value(Operand place);

} // namespace script
