#include "script/compiler/initializer.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/compiler.h"
#include "script/compiler/symbol.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace script {

namespace {

/// The bytes become part of the code, which a few characters of source must not be able to inflate at will.
constexpr uint64_t largest_initializer = 16 << 20;

} // namespace

Initializer::Initializer(ScriptCompiler& host, const ScriptVariable& variable, bool unsized)
    : host_(host), unsized_(unsized), levels_{level_for(variable, 0)}
{
    Level& top = levels_.front();
    if (unsized)
        top.capacity = std::numeric_limits<uint32_t>::max();
    if (top.structure)
        extend_to(top.end);
}

Initializer::Level Initializer::level_for(const ScriptVariable& variable, uint64_t offset)
{
    if (variable.element_type() == ScriptType::Struct)
        return struct_level(variable, offset);
    return {.variable = &variable,
            .has_rows = variable.second_dimension > 0,
            .capacity = std::max(variable.element_count, 1U),
            .offset = offset,
            .end = offset + variable.data_size()};
}

Initializer::Level Initializer::struct_level(const ScriptVariable& variable, uint64_t offset)
{
    return {.variable = &variable,
            .structure = variable.struct_type,
            .offset = offset,
            .end = offset + variable.element_size()};
}

void Initializer::set_text(std::string_view text)
{
    const Level& top = levels_.front();
    if (top.variable->type == ScriptType::Struct)
        fail("String initializer not allowed for 'struct type'");
    if (top.has_rows)
        fail("Two-dimensional array needs two-dimensional initializer");
    require_characters();
    write_text(0, text, top.capacity);
    take_elements(static_cast<uint32_t>(text.size() + 1), 1);
}

void Initializer::add_value(Constant value)
{
    const Level& level = levels_.back();
    if (level.structure) {
        const ScriptVariable& member = take_member();
        if (!is_number(member.element_type()))
            fail("Illegal type for initialized 'struct'");
        if (value.is_double() && is_integer(member.type))
            host_.warning("Floating-point 'struct' initializer truncated");
        write_number(level.offset + member.address, member.type, value);
    } else {
        const ScriptType type = level.variable->type;
        const uint64_t offset = take_elements(1, type_size(type));
        if (!is_number(type))
            fail("Illegal type for initialized array");
        if (value.is_double() && is_integer(type))
            host_.warning("Floating-point array initializer truncated");
        write_number(offset, type, value);
    }
}

void Initializer::add_text_row(std::string_view text)
{
    if (levels_.size() > 1)
        fail("Array initializer nested too deep");
    require_characters();

    const Level& top = levels_.front();
    const uint64_t offset = top.offset;
    if (top.has_rows) {
        take_elements(1, top.variable->row_size());
    } else {
        // The only row of such an array is the array itself.
        const auto length = unsized_ ? static_cast<uint32_t>(text.size() + 1) : top.capacity - top.count;
        take_elements(std::max(length, 1U), 1);
    }
    write_text(offset, text, top.offset - offset);
    extend_to(top.offset);
}

void Initializer::select_member(std::string_view name)
{
    Level& level = levels_.back();
    if (!level.structure)
        fail("No 'struct' definition");
    for (level.count = 0; const ScriptVariable* member = level.structure->member_at(level.count); ++level.count) {
        if (member->name == name)
            return;
    }
    fail("Component '", name, "' not found");
}

void Initializer::open_brace()
{
    const Level outer = levels_.back();
    const ScriptVariable& variable = *outer.variable;
    if (outer.structure) {
        const ScriptVariable& member = take_member();
        if (!is_aggregate(member.element_type()))
            fail("Too many levels of initializers");
        levels_.push_back(level_for(member, outer.offset + member.address));
    } else if (outer.has_rows) {
        const uint64_t offset = take_elements(1, variable.row_size());
        levels_.push_back({.variable = &variable,
                           .capacity = variable.second_dimension,
                           .offset = offset,
                           .end = offset + variable.row_size()});
    } else if (variable.struct_type) {
        levels_.push_back(struct_level(variable, take_elements(1, variable.element_size())));
    } else {
        fail("Too many levels of initializers");
    }
    extend_to(levels_.back().end);
}

void Initializer::close_brace()
{
    levels_.pop_back();
}

/// Counts elements of the innermost array and answers the offset of the first.
uint64_t Initializer::take_elements(uint32_t count, uint64_t size)
{
    Level& level = levels_.back();
    if (count > level.capacity - level.count)
        fail("Too many initializers for array");
    const uint64_t offset = level.offset;
    level.count += count;
    level.offset += count * size;
    return offset;
}

const ScriptVariable& Initializer::take_member()
{
    Level& level = levels_.back();
    const ScriptVariable* member = level.structure->member_at(level.count++);
    if (!member)
        fail("Too many 'struct' initializers");
    // What the host keeps, such as a signal of a message, has no bytes of its own.
    if (member->attribute != 0 || member->address + member->data_size() > level.structure->size())
        fail("Illegal type for initialized 'struct'");
    return *member;
}

void Initializer::require_characters() const
{
    if (!is_character(levels_.front().variable->type))
        fail("Only arrays of 'byte' and 'char' can be initialized in this way");
}

void Initializer::write_number(uint64_t offset, ScriptType type, Constant value)
{
    const uint32_t size = type_size(type);
    const uint64_t bits =
        type == ScriptType::Double ? std::bit_cast<uint64_t>(value.to_double()) : static_cast<uint32_t>(value.to_int());
    extend_to(offset + size);
    for (uint32_t i = 0; i < size; ++i)
        bytes_[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

void Initializer::write_text(uint64_t offset, std::string_view text, uint64_t room)
{
    if (text.size() + 1 > room)
        fail("Too many characters in initializing string");
    extend_to(offset + text.size() + 1);
    std::ranges::copy(text, bytes_.data() + offset);
}

void Initializer::extend_to(uint64_t size)
{
    if (size > largest_initializer)
        fail("Initializer is too large.");
    if (size > bytes_.size())
        bytes_.resize(size);
}

} // namespace script
