#include "script/compiler/calls.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/compiler.h"
#include "script/compiler/emitter.h"
#include "script/compiler/memory_access.h"
#include "script/compiler/operands.h"
#include "script/compiler/scopes.h"
#include "script/machine/pcode.h"

namespace script {

void Calls::begin(std::string_view function_name)
{
    const auto* function = host_.symbols->find<ScriptFunction>(function_name);
    if (!function)
        fail("Function \"", function_name, "\" not defined.");
    open_calls_.push_back({function});
    emitter_.push_int(0); // the result cell; all its bits are clear, so it is 0.0 as well
}

void Calls::add_value(const Operand& value)
{
    const ScriptParameter* parameter = next_parameter();
    if (!parameter)
        return;
    const bool is_object = value.type == ScriptType::Struct || (parameter->array && value.type == ScriptType::Array);
    if (parameter->reference && !is_object)
        fail("Parameter ", argument_number(), " is a reference parameter; use '&' before it");

    if (parameter->array && is_number(value.type)) {
        // The callee will take the number for an address: no byte behind it is valid.
        emitter_.convert(value.type, ScriptType::Int);
        emitter_.set_size(0);
    } else {
        emitter_.convert(value.type, parameter->type);
    }
}

void Calls::add_reference(std::string_view name)
{
    const auto* variable = scopes_.value_symbol(name).as<ScriptVariable>();
    if (!variable || variable->attribute != 0)
        fail("Symbol '", name, "' cannot be passed as a reference.");
    memory_.push_sized_address(place_of(*variable));

    const ScriptParameter* parameter = next_parameter();
    if (parameter && parameter->type != variable->element_type()) {
        host_.report_error(joined("Type of reference parameter ", argument_number(), " is ",
                                  type_name(variable->element_type()), "; expected ", type_name(parameter->type)));
    }
}

void Calls::add_text(std::string_view text)
{
    const ScriptParameter* parameter = next_parameter();
    if (parameter && !(parameter->array && parameter->type == ScriptType::Char))
        fail("Function parameter ", argument_number(), " must be of type char[]");

    // The callee gets a fresh copy each time, which it may change.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    const Scopes::Storage copy = scopes_.allocate(bytes.size());
    emitter_.emit_data_block(copy.address, copy.local, bytes);
    emitter_.set_size(static_cast<uint32_t>(bytes.size()));
}

Operand Calls::end()
{
    const auto [function, argument_count] = open_calls_.back();
    open_calls_.pop_back();
    const size_t parameter_count = function->parameters.size();
    if (argument_count < parameter_count || (argument_count > parameter_count && !function->variable_arguments))
        fail("Invalid parameter count in function call");

    auto cell_count = static_cast<int>(argument_count);
    if (function->variable_arguments)
        emitter_.push_int(cell_count++);
    host_.program->emit_push_int(static_cast<int32_t>(function->id), false);
    emitter_.emit_op(emitter_.checked_arrays() ? OP_CALL_SIZED : OP_CALL);
    emitter_.drop(cell_count);
    return emitter_.value(is_character(function->return_type) ? ScriptType::Int : function->return_type);
}

const ScriptParameter* Calls::next_parameter()
{
    Call& call = open_calls_.back();
    const size_t index = call.argument_count++;
    return index < call.function->parameters.size() ? &call.function->parameters[index] : nullptr;
}

std::string Calls::argument_number() const
{
    return std::to_string(open_calls_.back().argument_count);
}

} // namespace script
