#pragma once

#include <cstdint>

/// The types of the script language. The numbers appear in compile errors.
enum class ScriptType {
    Undefined = 0,
    Void = 1,
    Double = 2,
    Int = 3,
    Char = 4, ///< signed, 8 bits
    Byte = 5, ///< unsigned, 8 bits
    String = 6,
    Struct = 7,
    Array = 8, ///< never declared: an operand that denotes a whole array or one of its rows
};

const char* type_name(ScriptType type);

/// Bytes that one value of the type takes; 0 for structs, whose size is their own, and for types without storage.
uint32_t type_size(ScriptType type);

/// The type in which two operands meet.
ScriptType binary_result_type(ScriptType left, ScriptType right);

constexpr bool is_integer(ScriptType type)
{
    return type == ScriptType::Int || type == ScriptType::Char || type == ScriptType::Byte;
}

constexpr bool is_number(ScriptType type)
{
    return is_integer(type) || type == ScriptType::Double;
}

constexpr bool is_character(ScriptType type)
{
    return type == ScriptType::Char || type == ScriptType::Byte;
}

constexpr bool is_aggregate(ScriptType type)
{
    return type == ScriptType::Struct || type == ScriptType::Array;
}
