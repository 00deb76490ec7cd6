#pragma once

#include "script/compiler/operand.h"

class ScriptCompiler;

namespace script {

class Emitter;
class MemoryAccess;

/// Assignment statements. The value is on top of the stack, above the target's address if that was computed.
class Assignments {
public:
    Assignments(ScriptCompiler& host, Emitter& emitter, MemoryAccess& memory)
        : host_(host), emitter_(emitter), memory_(memory)
    {
    }

    void assign(Operand target, const Operand& value);
    /// `target op= value`; `token` is that of the plain operator.
    void assign_compound(const Operand& target, int token, const Operand& value);
    /// `= value` in a definition.
    void initialize(const ScriptVariable& variable, const Operand& value);

private:
    void copy(const Operand& target, const Operand& source);

    ScriptCompiler& host_;
    Emitter& emitter_;
    MemoryAccess& memory_;
};

} // namespace script
