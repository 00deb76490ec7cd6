#pragma once

#include "script/compiler/operand.h"
#include "script/compiler/symbol.h"

#include <optional>

class ScriptCompiler;

namespace script {

class Emitter;
class Scopes;

/// Function heads, the code around their bodies, and `return`.
class Functions {
public:
    Functions(ScriptCompiler& host, Emitter& emitter, Scopes& scopes) : host_(host), emitter_(emitter), scopes_(scopes)
    {
    }

    void begin_head(std::string_view name, ScriptType return_type);
    void add_parameter(const DataType& type, std::string_view name, bool array);
    void allow_variable_arguments() { head_.variable_arguments = true; }
    /// Enters the function, or checks its head against the earlier declaration.
    void declare_function();

    /// `inside_hook`: the body interrupts the code of a `variables` hook, which must jump over it.
    void begin_body(bool inside_hook);
    void end_body();

    void return_value(const Operand& value);
    void return_nothing();

private:
    void check_redeclaration(const ScriptSymbol& earlier) const;
    void store_parameter(int index);
    void push_argument_depth(int depth_without_extras);

    ScriptCompiler& host_;
    Emitter& emitter_;
    Scopes& scopes_;
    ScriptFunction head_;
    int frame_size_operand_ = 0;
    std::optional<int> skip_operand_;
};

} // namespace script
