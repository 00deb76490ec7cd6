/*
 * Keeps the table of functions and the host attributes of a script program, and passes the running
 * of it to the interpreter. Functions are bound by id, either to a code position or to a native;
 * binding by name looks up the id in the symbol table first. Each binding makes the interpreter
 * look up its functions again before the next outermost run.
 */
#include "script/machine/pcode.h"

#include "script/compiler/symbol_table.h"
#include "script/machine/interpreter.h"
#include "script/machine/script_host_attribute.h"

#include <cstdio>

PCode::PCode() : interpreter_(std::make_unique<Interpreter>(*this)) {}

// Defined here because the header only declares Interpreter, and unique_ptr needs the full type to
// delete it.
PCode::~PCode() = default;

// Grows the table up to the id; skipped ids stay unbound. A negative id shares slot 0, which
// new_function_id does not hand out. The reference holds only until the table grows again.
PCode::Function& PCode::function_entry(int id)
{
    const auto index = static_cast<size_t>(std::max(id, 0));
    if (index >= functions_.size())
        functions_.resize(index + 1);
    interpreter_->forget_code();
    return functions_[index];
}

void PCode::bind_function(int id, int code_position)
{
    // Replaces the whole entry, so an earlier native under this id is gone; bind_native likewise
    // clears the code position.
    function_entry(id) = {.native = {}, .code_position = code_position};
}

void PCode::bind_native(int id, ScriptNative native, int parameter_count, bool variable_arguments)
{
    function_entry(id) = {std::move(native), parameter_count, variable_arguments};
}

int PCode::try_bind_native_by_name(const ScriptSymbolTable& symbols, std::string_view name, ScriptNative native)
{
    const auto* function = symbols.find<ScriptFunction>(name);
    if (!function)
        return -1;
    bind_native(static_cast<int>(function->id), std::move(native), static_cast<int>(function->parameters.size()),
                function->variable_arguments);
    return 0;
}

void PCode::bind_native_by_name(const ScriptSymbolTable& symbols, std::string_view name, ScriptNative native)
{
    try_bind_native_by_name(symbols, name, std::move(native));
}

void PCode::bind_natives(const ScriptSymbolTable& symbols, std::span<const ScriptNativeBinding> bindings)
{
    // Copies each native, which leaves the bindings usable for another program.
    for (const auto& binding : bindings)
        bind_native_by_name(symbols, binding.name, binding.native);
}

void PCode::bind_natives(const ScriptSymbolTable& symbols, std::initializer_list<ScriptNativeBinding> bindings)
{
    bind_natives(symbols, std::span(bindings.begin(), bindings.size()));
}

uint32_t PCode::add_attribute(std::unique_ptr<ScriptHostAttribute> attribute)
{
    attributes_.push_back(std::move(attribute));
    // Taken after the insertion, so the first handle is 4 and the second 8; the low bits stay free
    // for flags.
    return static_cast<uint32_t>(attributes_.size()) * (ScriptHostAttribute::flag_mask + 1);
}

ScriptHostAttribute* PCode::find_attribute(uint32_t handle) const
{
    // Drops the flag bits: handle 9 gives 9 / 4 = 2, the second attribute. Handles 0 to 3 give
    // number 0 and thus null.
    const size_t number = handle / (ScriptHostAttribute::flag_mask + 1);
    return number >= 1 && number <= attributes_.size() ? attributes_[number - 1].get() : nullptr;
}

int PCode::run(ScriptContext& context, int start)
{
    return interpreter_->run(context, start);
}

void PCode::prepare_run()
{
    interpreter_->prepare();
}

void PCode::reset_cycle_counter()
{
    interpreter_->reset_cycle_counter();
}

int PCode::current_position() const
{
    return interpreter_->current_position();
}

void PCode::report_error(const std::string& text)
{
    // Passed as an argument, not as the format, so a percent sign in the text prints as it is.
    std::printf("PCode ERROR: %s", text.c_str());
}
