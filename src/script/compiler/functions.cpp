#include "script/compiler/functions.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/compiler.h"
#include "script/compiler/emitter.h"
#include "script/compiler/scopes.h"
#include "script/machine/pcode.h"

#include <algorithm>

namespace script {

namespace {

constexpr size_t most_parameters = 64;
constexpr int word_size = sizeof(uint32_t);

bool passed_alike(const ScriptParameter& a, const ScriptParameter& b)
{
    return a.type == b.type && a.reference == b.reference && a.array == b.array;
}

} // namespace

void Functions::begin_head(std::string_view name, ScriptType return_type)
{
    if (scopes_.level() != 0)
        fail("Definition of function only possible on top level.");
    head_ = ScriptFunction(name);
    head_.return_type = return_type;
}

void Functions::add_parameter(const DataType& type, std::string_view name, bool array)
{
    if (head_.parameters.size() == most_parameters)
        fail("Too many function parameter.");
    if (type.base == ScriptType::String)
        fail("Type 'string' is not allowed as function parameter.");
    head_.parameters.push_back({.name = std::string(name),
                                .type = type.base,
                                .struct_type = type.structure,
                                .reference = type.reference || type.base == ScriptType::Struct,
                                .array = array});
}

void Functions::declare_function()
{
    if (const ScriptSymbol* earlier = host_.symbols->lookup(head_.name)) {
        check_redeclaration(*earlier);
        head_.id = earlier->as<ScriptFunction>()->id;
    } else {
        head_.id = host_.program->new_function_id();
        host_.symbols->insert(std::make_unique<ScriptFunction>(head_));
    }
}

void Functions::check_redeclaration(const ScriptSymbol& earlier) const
{
    const auto* function = earlier.as<ScriptFunction>();
    if (!function)
        fail("Function name \"", head_.name, "\" already defined");
    if (function->parameters.size() != head_.parameters.size())
        fail("Function \"", head_.name, "\" previously defined with different count of paramters");
    if (function->return_type != head_.return_type)
        fail("Different return type in redifinition of function \"", head_.name, "\"");
    if (function->variable_arguments != head_.variable_arguments ||
        !std::ranges::equal(function->parameters, head_.parameters, passed_alike))
        fail("Different parameter in function redefinition");
}

void Functions::begin_body(bool inside_hook)
{
    if (inside_hook) {
        emitter_.emit_op(OP_JUMP, 0);
        skip_operand_ = emitter_.position() - word_size;
    } else {
        emitter_.emit_op(OP_END); // the top-level statements of an internal text must not run into the body
        skip_operand_.reset();
    }

    host_.program->bind_function(static_cast<int>(head_.id), emitter_.position());
    scopes_.enter_function(head_);
    for (size_t index = 0; index < head_.parameters.size(); ++index)
        store_parameter(static_cast<int>(index));
    emitter_.emit_op(OP_SET_LOCAL_SIZE, 0);
    frame_size_operand_ = emitter_.position() - word_size;
}

void Functions::end_body()
{
    emitter_.emit_op(OP_RETURN);
    host_.program->patch_word(scopes_.leave_function(), frame_size_operand_);
    if (skip_operand_)
        host_.program->patch_word(emitter_.position(), *skip_operand_);
}

/// Copies an argument from the stack into the parameter's variable.
void Functions::store_parameter(int index)
{
    const ScriptVariable& variable = scopes_.define_parameter(head_.parameters[index]);
    push_argument_depth(static_cast<int>(head_.parameters.size()) - index - 1);
    emitter_.emit_op(OP_GET_ARGUMENT);
    emitter_.push_address(variable.address, true);
    if (variable.reference)
        emitter_.emit_op(emitter_.checked_arrays() ? OP_STORE_REFERENCE : OP_STORE_INT);
    else if (is_character(variable.type))
        emitter_.emit_op(OP_STORE_BYTE);
    else
        emitter_.emit_op(variable.type == ScriptType::Double ? OP_STORE_DOUBLE : OP_STORE_INT);
}

/// Pushes how far a cell lies below the frame. Variable arguments put the extra ones and their count in between.
void Functions::push_argument_depth(int depth_without_extras)
{
    if (!head_.variable_arguments) {
        emitter_.push_int(depth_without_extras);
        return;
    }
    emitter_.push_int(0);
    emitter_.emit_op(OP_GET_ARGUMENT); // the count, which includes the declared parameters
    emitter_.push_int(depth_without_extras + 1 - static_cast<int>(head_.parameters.size()));
    emitter_.emit_op(OP_I_ADD);
}

void Functions::return_value(const Operand& value)
{
    if (!scopes_.function())
        fail("Return not allowed in startup code");
    if (value.type != head_.return_type && !(is_number(value.type) && is_number(head_.return_type))) {
        fail("Attempt to return type '", type_name(value.type), "' from function with return type '",
             type_name(head_.return_type), "'.");
    }
    emitter_.convert(value.type, head_.return_type);
    push_argument_depth(static_cast<int>(head_.parameters.size()) + 1);
    emitter_.emit_op(OP_SET_RESULT);
    emitter_.emit_op(OP_RETURN);
}

void Functions::return_nothing()
{
    emitter_.emit_op(scopes_.function() ? OP_RETURN : OP_END);
}

} // namespace script
