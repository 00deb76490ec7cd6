#include "script/compiler/symbol.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint64_t largest_struct_size = std::numeric_limits<int32_t>::max();

/// `size` times a dimension, where 0 stands for no dimension. Too large a size stays too large and never wraps.
uint64_t repeated(uint64_t size, uint32_t dimension)
{
    return std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()) * std::max(dimension, 1U);
}

} // namespace

ScriptVariable::ScriptVariable(std::string_view name, ScriptType type, const ScriptStruct* struct_type,
                               uint32_t element_count, uint32_t second_dimension)
    : ScriptSymbol(name), type(type), struct_type(type == ScriptType::Struct ? struct_type : nullptr),
      element_count(element_count), second_dimension(second_dimension)
{
}

uint32_t ScriptVariable::element_size() const
{
    return struct_type ? struct_type->size() : type_size(type);
}

uint64_t ScriptVariable::row_size() const
{
    return repeated(element_size(), second_dimension);
}

uint64_t ScriptVariable::data_size() const
{
    return repeated(row_size(), element_count);
}

uint64_t ScriptVariable::size() const
{
    return reference ? sizeof(uint32_t) : data_size();
}

int ScriptVariable::dimension_count() const
{
    if (second_dimension > 0)
        return 2;
    return element_count > 0 ? 1 : 0;
}

int ScriptFunction::param_index(std::string_view parameter_name) const
{
    const auto found = std::ranges::find(parameters, parameter_name, &ScriptParameter::name);
    return found == parameters.end() ? -1 : static_cast<int>(found - parameters.begin());
}

int ScriptStruct::add_member(std::string_view member_name, ScriptType type, uint32_t element_count)
{
    return append({member_name, type, nullptr, element_count});
}

int ScriptStruct::add_struct_member(std::string_view member_name, const ScriptStruct* type, uint32_t element_count)
{
    return append({member_name, ScriptType::Struct, type, element_count});
}

int ScriptStruct::add_overlay_member(std::string_view member_name, ScriptType type, uint32_t member_attribute)
{
    return overlay({member_name, type}, 0, member_attribute);
}

int ScriptStruct::add_overlay_struct_member(std::string_view member_name, const ScriptStruct* type,
                                            uint32_t member_attribute)
{
    return overlay({member_name, ScriptType::Struct, type}, size_, member_attribute);
}

int ScriptStruct::add_timestamp_alias(std::string_view member_name, std::string_view alias_name)
{
    const ScriptVariable* named = member(member_name);
    if (!named)
        return -1;
    ScriptVariable alias = *named;
    alias.name = alias_name;
    return overlay(alias, named->address, named->attribute);
}

const ScriptVariable* ScriptStruct::member(std::string_view member_name) const
{
    const auto found = std::ranges::find(members_, member_name, &ScriptVariable::name);
    return found == members_.end() ? nullptr : &*found;
}

const ScriptVariable* ScriptStruct::member_at(size_t index) const
{
    return index < members_.size() ? &members_[index] : nullptr;
}

int ScriptStruct::append(ScriptVariable added)
{
    const uint64_t added_size = added.size();
    if (added_size > largest_struct_size - size_ || overlay(std::move(added), size_, 0) != 0)
        return -1;
    size_ += static_cast<uint32_t>(added_size);
    return 0;
}

int ScriptStruct::overlay(ScriptVariable added, uint32_t offset, uint32_t member_attribute)
{
    if (member(added.name))
        return -1;
    added.address = offset;
    added.attribute = member_attribute;
    members_.push_back(std::move(added));
    return 0;
}
