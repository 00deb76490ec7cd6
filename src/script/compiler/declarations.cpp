#include "script/compiler/declarations.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/compiler.h"
#include "script/compiler/emitter.h"
#include "script/compiler/scopes.h"
#include "script/machine/script_arithmetic.h"

#include <atomic>

namespace script {

namespace {

/// can1 to can4, or CAN1 to CAN4
bool is_channel_name(std::string_view name)
{
    return name.size() == 4 && (name.starts_with("can") || name.starts_with("CAN")) && name[3] >= '1' && name[3] <= '4';
}

} // namespace

DataType Declarations::struct_type(std::string_view name) const
{
    const ScriptStruct* type = scopes_.find_struct(name);
    if (!type)
        fail("Ident '", name, "' not found\n");
    return {ScriptType::Struct, type};
}

DataType Declarations::message_type(std::string_view name)
{
    if (is_channel_name(name))
        name = read_name_behind_channel();
    if (const ScriptStruct* type = scopes_.find_struct(joined("CanMessage_", name)))
        return {ScriptType::Struct, type};

    host_.unget_token({.text = name}, T_IDENT);
    const ScriptSymbol* generic = host_.symbols->lookup("CanMessage");
    if (!generic)
        fail("Message '", name, "' not found\n");
    if (!generic->as<ScriptStruct>())
        fail("Userdefined type expected\n");
    return {ScriptType::Struct, generic->as<ScriptStruct>()};
}

std::string_view Declarations::read_name_behind_channel()
{
    ScriptParseValue value;
    if (host_.next_token(value) != '.')
        fail("Expected '.' after 'can*'\n");
    if (host_.next_token(value) != T_IDENT)
        fail("Expected identifier after 'can*.'\n");
    return value.text;
}

void Declarations::set_return_type(const DataType& type)
{
    if (!is_number(type.base))
        fail("Type '", type_name(type.base), "' is not allowed as function return type.");
    type_ = type;
}

void Declarations::define_variable(std::string_view name, uint32_t element_count, uint32_t second_dimension)
{
    last_variable_ = &scopes_.define_variable({name, type_.base, type_.structure, element_count, second_dimension});
}

void Declarations::begin_unsized_array(std::string_view name, uint32_t second_dimension)
{
    last_variable_ = &unsized_array_.emplace(name, type_.base, type_.structure, 1, second_dimension);
}

void Declarations::begin_initializer()
{
    initializer_.emplace(host_, *last_variable_, unsized_array_.has_value());
}

void Declarations::end_initializer()
{
    if (unsized_array_) {
        define_variable(unsized_array_->name, initializer_->top_level_count(), unsized_array_->second_dimension);
        unsized_array_.reset();
    }
    emitter_.emit_data_block(last_variable_->address, last_variable_->local, initializer_->bytes());
    emitter_.drop(1);
    initializer_.reset();
}

Constant Declarations::named_constant(std::string_view name) const
{
    const auto* constant = scopes_.value_symbol(name).as<ScriptConstant>();
    if (!constant)
        fail("Symbol '", name, "' must be a constant");
    return Constant(*constant);
}

void Declarations::define_constant(std::string_view name, Constant value)
{
    if (value.is_double())
        scopes_.define_constant({name, value.to_double()});
    else
        scopes_.define_constant({name, value.to_int()});
}

void Declarations::define_enumerator(std::string_view name, std::optional<Constant> value)
{
    const int32_t number = value ? value->to_int() : next_enumerator_;
    scopes_.define_constant({name, number});
    next_enumerator_ = script_add(number, 1);
}

void Declarations::define_envvar(int type_token, std::string_view name, bool is_extern)
{
    scopes_.define_constant({name, host_.declare_envvar(type_token, name, is_extern)});
}

void Declarations::begin_struct()
{
    open_struct_ = std::make_unique<ScriptStruct>();
}

void Declarations::add_member(const DataType& type, std::string_view name, uint32_t element_count)
{
    if (open_struct_->member(name))
        fail("Component with name '", name, "' already defined.");
    const int result = type.structure ? open_struct_->add_struct_member(name, type.structure, element_count)
                                      : open_struct_->add_member(name, type.base, element_count);
    if (result != 0)
        fail("Component '", name, "' is too large for the data segment.");
}

const ScriptStruct* Declarations::end_struct(std::string_view name)
{
    open_struct_->name = name;
    return scopes_.define_struct(std::move(open_struct_));
}

void Declarations::end_anonymous_struct()
{
    static std::atomic<unsigned> count = 0;
    type_ = {ScriptType::Struct, end_struct("___internal_struct___" + std::to_string(++count))};
}

} // namespace script
