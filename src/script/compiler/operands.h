#pragma once

#include "script/compiler/constant.h"
#include "script/compiler/operand.h"

#include <string_view>

class ScriptCompiler;

namespace script {

class Emitter;
class MemoryAccess;
class Scopes;

/// The leaves of expressions: literals, names, members, elements, `sizeof` and `elCount`.
class Operands {
public:
    Operands(ScriptCompiler& host, Emitter& emitter, Scopes& scopes, MemoryAccess& memory)
        : host_(host), emitter_(emitter), scopes_(scopes), memory_(memory)
    {
    }

    Operand literal(Constant value);
    Operand named(std::string_view name);
    Operand member(const Operand& owner, std::string_view name);

    /// Pushes the array's address, before the code of the first index.
    Operand begin_index(Operand array);
    /// `x.byte(i)` stands for `x.data[i]`.
    Operand begin_byte_index(const Operand& owner);
    /// Moves the address on the stack by the index above it.
    Operand add_index(Operand array, const Operand& index);

    Operand size_of(ScriptType type);
    Operand size_of(std::string_view name);
    Operand element_count(const Operand& array);

private:
    ScriptCompiler& host_;
    Emitter& emitter_;
    Scopes& scopes_;
    MemoryAccess& memory_;
};

/// The place of a whole variable.
Operand place_of(const ScriptVariable& variable);

} // namespace script
