#include "script/compiler/operands.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/compiler.h"
#include "script/compiler/emitter.h"
#include "script/compiler/memory_access.h"
#include "script/compiler/scopes.h"

namespace script {

namespace {

const ScriptStruct& struct_type_of(const Operand& owner)
{
    if (owner.type != ScriptType::Struct)
        fail("Operator '.' is only valid on right side of struct.");
    return *owner.variable->struct_type;
}

void require_array(const Operand& operand)
{
    if (operand.type != ScriptType::Array)
        fail("Left side of [] must be of array type");
}

Constant size_constant(uint64_t size)
{
    return Constant(static_cast<int32_t>(size));
}

} // namespace

Operand place_of(const ScriptVariable& variable)
{
    return {.type = variable.element_type(),
            .variable = &variable,
            .address = variable.address,
            .attribute = variable.attribute,
            .local = variable.local,
            .reference = variable.reference};
}

Operand Operands::literal(Constant value)
{
    emitter_.push(value);
    return emitter_.value(value.type());
}

Operand Operands::named(std::string_view name)
{
    const ScriptSymbol& symbol = scopes_.value_symbol(name);
    if (const auto* variable = symbol.as<ScriptVariable>())
        return place_of(*variable);
    const auto* constant = symbol.as<ScriptConstant>();
    Operand value = literal(Constant(*constant));
    value.constant = constant;
    return value;
}

Operand Operands::member(const Operand& owner, std::string_view name)
{
    const ScriptStruct& type = struct_type_of(owner);
    const ScriptVariable* member = type.member(name);
    if (!member)
        fail("Component '", name, "' not found in struct '", type.name, "'.");

    Operand place = place_of(*member);
    place.attribute += owner.attribute;
    place.local = owner.local;
    place.on_stack = owner.on_stack || owner.reference;
    place.address += owner.address;
    if (place.on_stack) {
        memory_.push_address(owner);
        if (member->address != 0) {
            emitter_.push_int(static_cast<int32_t>(member->address));
            emitter_.emit_op(OP_I_ADD);
        }
    }
    return place;
}

Operand Operands::begin_index(Operand array)
{
    require_array(array);
    memory_.push_sized_address(array);
    array.on_stack = true;
    array.reference = false;
    return array;
}

Operand Operands::begin_byte_index(const Operand& owner)
{
    const ScriptStruct& type = struct_type_of(owner);
    if (!type.member("data"))
        fail("Component 'byte' not found in struct '", type.name, "'.");
    return begin_index(member(owner, "data"));
}

Operand Operands::add_index(Operand array, const Operand& index)
{
    require_array(array);
    if (!is_number(index.type))
        fail("Array offset must be of type integer.");
    emitter_.convert(index.type, ScriptType::Int);

    ++array.index_count;
    if (array.index_count == array.variable->dimension_count())
        array.type = array.variable->type;
    emitter_.scale_index(static_cast<int32_t>(array.object_size()));
    emitter_.emit_reduced(emitter_.checked_arrays() ? OP_SIZE_CHK_I_ADD : OP_I_ADD);
    return array;
}

Operand Operands::size_of(ScriptType type)
{
    return literal(size_constant(type_size(type)));
}

Operand Operands::size_of(std::string_view name)
{
    const ScriptSymbol* symbol = scopes_.find_symbol(name);
    if (!symbol)
        fail("sizeof(", name, ") is not known because ", name, " is undefined.");
    if (const auto* variable = symbol->as<ScriptVariable>())
        return literal(size_constant(variable->size()));
    if (const auto* type = symbol->as<ScriptStruct>())
        return literal(size_constant(type->size()));
    if (const auto* constant = symbol->as<ScriptConstant>())
        return size_of(constant->type);
    fail("sizeof(", name, ") is not known for this type.");
}

Operand Operands::element_count(const Operand& array)
{
    if (array.type != ScriptType::Array)
        fail("elCount() is not known for this type.");
    if (array.reference)
        host_.warning("elCount() with reference not implemented");
    if (array.on_stack)
        emitter_.drop(1);
    else
        host_.warning("elCount() with no address not implemented");
    const bool is_row = array.index_count > 0;
    return literal(size_constant(is_row ? array.variable->second_dimension : array.variable->element_count));
}

} // namespace script
