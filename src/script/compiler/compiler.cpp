#include "script/compiler/compiler.h"

#include "base/utf8.h"
#include "script/compiler/compilation.h"
#include "script/compiler/compile_error.h"
#include "script/compiler/input.h"
#include "script/machine/pcode.h"

#include <QLoggingCategory>
#include <QScopedValueRollback>

#include <algorithm>
#include <array>
#include <atomic>
#include <iostream>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(compiler_log, "zel.script.compiler", QtWarningMsg)

bool is_modifier_key(std::string_view name)
{
    return std::ranges::any_of(std::array{"shift", "ctrl", "alt"}, [name](const char* modifier) {
        return from_latin1(name).compare(QLatin1String(modifier), Qt::CaseInsensitive) == 0;
    });
}

} // namespace

int ScriptCompiler::parse()
{
    if (!program || !symbols || !input)
        return not_set_up;
    line_ = 1;
    if (input->open() != 0) {
        report_error("Unable to open source");
        return cannot_open;
    }

    const int earlier_errors = error_count_;
    const int result = run_parser();
    input->close();
    return result == success && error_count_ != earlier_errors ? failed : result;
}

int ScriptCompiler::parse_text(std::string_view text)
{
    ScriptStringInput source(text);
    const QScopedValueRollback<ScriptInput*> attached(input, &source);
    return parse();
}

int ScriptCompiler::run_parser()
{
    ScriptCompilation compilation{*this, {*this, *input, line_}};
    const QScopedValueRollback running(compilation_, &compilation);
    program->reset_window();

    int result = failed;
    try {
        result = run_grammar(compilation);
    } catch (const script::CompileError& stop) {
        if (!stop.text.empty())
            report_error(stop.text);
    }

    // However the compile ended, the next one into the same machine and table starts at their top level.
    compilation.lexer.leave_includes();
    compilation.scopes.leave_all();
    program->set_insert_position(program->code_length());
    return result;
}

void ScriptCompiler::report_error(const std::string& text)
{
    ++error_count_;
    error(text);
}

void ScriptCompiler::error(const std::string& text)
{
    if (!std::exchange(error_shown_, true))
        std::cout << "Error (line " << line_ << "): " << text << '\n';
}

void ScriptCompiler::warning(const std::string& text)
{
    std::cout << "Warning (line " << line_ << "): " << text << '\n';
}

int ScriptCompiler::next_token(ScriptParseValue& value)
{
    return compilation_ ? compilation_->lexer.next_token(value) : T_END;
}

void ScriptCompiler::unget_token(const ScriptParseValue& value, int token)
{
    if (compilation_)
        compilation_->lexer.unget_token(value, token);
}

void ScriptCompiler::unget_char(int character)
{
    if (input)
        input->unget_char(character);
}

const ScriptSymbol* ScriptCompiler::find_symbol(std::string_view name) const
{
    return compilation_ ? compilation_->scopes.find_symbol(name) : symbols->lookup(name);
}

const ScriptSymbol* ScriptCompiler::find_value_symbol(std::string_view name) const
{
    if (compilation_)
        return compilation_->scopes.find_value_symbol(name);
    const ScriptSymbol* symbol = symbols->lookup(name);
    return symbol && (symbol->as<ScriptVariable>() || symbol->as<ScriptConstant>()) ? symbol : nullptr;
}

const ScriptVariable* ScriptCompiler::define_variable(std::string_view name, ScriptType type,
                                                      const ScriptStruct* struct_type, uint32_t element_count,
                                                      uint32_t second_dimension)
{
    script::Emitter emitter(*this);
    script::Scopes top_level(*this, emitter);
    script::Scopes& scopes = compilation_ ? compilation_->scopes : top_level;
    try {
        return &scopes.define_variable({name, type, struct_type, element_count, second_dimension});
    } catch (const script::CompileError& stop) {
        report_error(stop.text);
        return nullptr;
    }
}

const ScriptVariable* ScriptCompiler::define_hook_variable(std::string_view name, uint32_t address, ScriptType type,
                                                           const ScriptStruct* struct_type)
{
    auto variable = std::make_unique<ScriptVariable>(name, type, struct_type);
    variable->scope_level = script::Scopes::body_level;
    variable->address = address;
    return symbols->insert(std::move(variable));
}

int ScriptCompiler::hook_detected(std::string_view name)
{
    qCDebug(compiler_log) << "hook_detected:" << from_latin1(name);
    ScriptParseValue value;
    if (name == "key") {
        if (next_token(value) == T_IDENT && is_modifier_key(value.text) && next_token(value) == '+')
            next_token(value);
        return 0;
    }
    if (name == "message" || name == "timer") {
        next_token(value);
        return 0;
    }
    constexpr std::string_view plain_hooks[] = {"start", "preStart", "startup", "stopped",
                                                "init",  "stop",     "input",   "output"};
    return std::ranges::find(plain_hooks, name) != std::end(plain_hooks) ? 0 : -1;
}

int ScriptCompiler::set_range(double minimum, double maximum)
{
    qCDebug(compiler_log, "Range: min=%lg, max=%lg", minimum, maximum);
    return 0;
}

int ScriptCompiler::set_attributes(int rate_ms, std::string_view type, std::string_view mode)
{
    qCDebug(compiler_log).nospace().noquote()
        << "Attributes: rate=" << rate_ms << ", type=" << from_latin1(type) << ", mode=" << from_latin1(mode);
    return 0;
}

int ScriptCompiler::declare_io(std::string_view name, bool is_input, bool is_output, bool /*has_block*/)
{
    const char* direction = is_input ? "Input:" : "InOutput:";
    qCDebug(compiler_log).noquote() << (is_output ? "Output:" : direction) << from_latin1(name);
    return 0;
}

int ScriptCompiler::declare_envvar(int type_token, std::string_view name, bool is_extern)
{
    static std::atomic<int> next_id = 0;
    qCDebug(compiler_log).nospace().noquote()
        << "EnvVar: name=" << from_latin1(name) << ", type=" << type_token << ", extern=" << int{is_extern};
    return next_id++;
}

int ScriptCompiler::adjust_load(ScriptType& /*type*/, uint32_t& /*attribute*/)
{
    return 0;
}

ScriptType ScriptCompiler::loaded_type(ScriptType type, uint32_t /*attribute*/)
{
    return type;
}

int ScriptCompiler::adjust_store(ScriptType& /*value_type*/, ScriptType& /*target_type*/, uint32_t& /*attribute*/)
{
    return 0;
}

int ScriptCompiler::attribute_struct_defined(uint32_t /*attribute*/)
{
    return 0;
}
