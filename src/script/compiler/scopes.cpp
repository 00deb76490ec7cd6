#include "script/compiler/scopes.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/compiler.h"
#include "script/compiler/emitter.h"
#include "script/machine/pcode.h"

namespace script {

namespace {

constexpr uint32_t variable_alignment = 4;

} // namespace

void Scopes::enter_block()
{
    saved_levels_.push_back(function_ ? frame_size_ : host_.program->data_level());
}

void Scopes::leave_block()
{
    host_.symbols->remove_scope(level());
    if (function_)
        frame_size_ = saved_levels_.back();
    else
        host_.program->set_data_level(saved_levels_.back());
    saved_levels_.pop_back();
}

void Scopes::leave_all()
{
    while (level() > 0)
        leave_block();
    host_.symbols->remove_scope(body_level); // parameters and `this` are entered before their block opens
}

void Scopes::enter_function(const ScriptFunction& head)
{
    function_ = head;
    frame_size_ = 0;
    largest_frame_size_ = 0;
}

uint32_t Scopes::leave_function()
{
    function_.reset();
    return largest_frame_size_;
}

template <class Predicate>
const ScriptSymbol* Scopes::find_innermost(std::string_view name, Predicate wanted) const
{
    for (int scope = level(); scope >= 0; --scope) {
        const ScriptSymbol* symbol = host_.symbols->lookup(name, scope);
        if (symbol && wanted(symbol->kind()))
            return symbol;
    }
    return nullptr;
}

const ScriptSymbol* Scopes::find_symbol(std::string_view name) const
{
    return find_innermost(name, [](ScriptSymbol::Kind) { return true; });
}

const ScriptSymbol* Scopes::find_value_symbol(std::string_view name) const
{
    using enum ScriptSymbol::Kind;
    return find_innermost(name, [](ScriptSymbol::Kind kind) { return kind == variable || kind == constant; });
}

const ScriptSymbol& Scopes::value_symbol(std::string_view name) const
{
    const ScriptSymbol* symbol = find_value_symbol(name);
    if (!symbol)
        fail("Symbol '", name, "' not found.");
    return *symbol;
}

const ScriptStruct* Scopes::find_struct(std::string_view name) const
{
    const ScriptSymbol* symbol =
        find_innermost(name, [](ScriptSymbol::Kind kind) { return kind == ScriptSymbol::Kind::structure; });
    return symbol ? symbol->as<ScriptStruct>() : nullptr;
}

const ScriptVariable& Scopes::define_variable(const ScriptVariable& variable)
{
    check_unused(variable.name);
    if (function_ && function_->param_index(variable.name) >= 0)
        host_.warning(joined("Definition of variable \"", variable.name, "\" hides local parameter"));

    auto defined = std::make_unique<ScriptVariable>(variable);
    const Storage storage = allocate(variable.size());
    defined->scope_level = level();
    defined->address = storage.address;
    defined->local = storage.local;

    if (variable.struct_type && variable.struct_type->attribute != 0) {
        emitter_.push_address(storage.address, storage.local);
        host_.attribute_struct_defined(variable.struct_type->attribute);
        emitter_.emit_op(OP_HOST_ACTION, variable.struct_type->attribute);
    }
    return *host_.symbols->insert(std::move(defined));
}

const ScriptVariable& Scopes::define_parameter(const ScriptParameter& parameter)
{
    const uint32_t element_count = parameter.array ? 1 : 0;
    auto defined =
        std::make_unique<ScriptVariable>(parameter.name, parameter.type, parameter.struct_type, element_count);
    defined->scope_level = body_level;
    defined->local = true;
    defined->reference = parameter.reference || parameter.array;
    const bool has_size_word = defined->reference && host_.checked_arrays;
    defined->address = allocate(defined->size() + (has_size_word ? sizeof(uint32_t) : 0)).address;
    return *host_.symbols->insert(std::move(defined));
}

void Scopes::define_constant(const ScriptConstant& constant)
{
    check_unused(constant.name);
    auto defined = std::make_unique<ScriptConstant>(constant);
    defined->scope_level = level();
    host_.symbols->insert(std::move(defined));
}

const ScriptStruct* Scopes::define_struct(std::unique_ptr<ScriptStruct> type)
{
    type->scope_level = level();
    return host_.symbols->insert(std::move(type));
}

void Scopes::check_unused(const std::string& name) const
{
    if (host_.symbols->lookup(name, level()))
        fail("Symbol \"", name, "\" already defined");
}

Scopes::Storage Scopes::allocate(uint64_t size)
{
    const auto address = function_ ? allocate_in_frame(size) : allocate_in_segment(size);
    if (!address)
        fail("Variables are too large for the data segment.");
    return {*address, function_.has_value()};
}

std::optional<uint32_t> Scopes::allocate_in_frame(uint64_t size)
{
    const uint32_t address = (frame_size_ + variable_alignment - 1) / variable_alignment * variable_alignment;
    if (size > PCode::max_data_size - address)
        return std::nullopt;
    frame_size_ = address + static_cast<uint32_t>(size);
    largest_frame_size_ = std::max(largest_frame_size_, frame_size_);
    return address;
}

std::optional<uint32_t> Scopes::allocate_in_segment(uint64_t size)
{
    PCode& program = *host_.program;
    if (size > PCode::max_data_size)
        return std::nullopt;
    if (level() == 0)
        return program.reserve_lasting_data(size, variable_alignment);
    program.align_data(variable_alignment);
    const uint32_t address = program.data_level();
    return program.reserve_data(size) ? std::optional(address) : std::nullopt;
}

} // namespace script
