#pragma once

#include "script/compiler/operand.h"

#include <string>
#include <string_view>
#include <vector>

class ScriptCompiler;
class ScriptFunction;
struct ScriptParameter;

namespace script {

class Emitter;
class MemoryAccess;
class Scopes;

/// Function calls, argument by argument. A call may begin inside the argument of another.
class Calls {
public:
    Calls(ScriptCompiler& host, Emitter& emitter, Scopes& scopes, MemoryAccess& memory)
        : host_(host), emitter_(emitter), scopes_(scopes), memory_(memory)
    {
    }

    void begin(std::string_view function_name);
    /// The value that the code so far leaves on the stack.
    void add_value(const Operand& value);
    /// `&name`
    void add_reference(std::string_view name);
    void add_text(std::string_view text);
    Operand end();

private:
    struct Call {
        const ScriptFunction* function;
        size_t argument_count = 0;
    };

    /// Counts an argument and answers its parameter; null for those beyond the declared ones.
    const ScriptParameter* next_parameter();
    std::string argument_number() const;

    ScriptCompiler& host_;
    Emitter& emitter_;
    Scopes& scopes_;
    MemoryAccess& memory_;
    std::vector<Call> open_calls_;
};

} // namespace script
