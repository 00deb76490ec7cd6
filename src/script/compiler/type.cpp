#include "script/compiler/type.h"

#include <initializer_list>

const char* type_name(ScriptType type)
{
    switch (type) {
    case ScriptType::Undefined: return "(undefined)";
    case ScriptType::Void: return "void";
    case ScriptType::Double: return "double";
    case ScriptType::Int: return "int";
    case ScriptType::Char: return "char";
    case ScriptType::Byte: return "byte";
    case ScriptType::String: return "string";
    case ScriptType::Struct: return "struct";
    case ScriptType::Array: return "array";
    }
    return "(unknown)";
}

uint32_t type_size(ScriptType type)
{
    switch (type) {
    case ScriptType::Double: return sizeof(double);
    case ScriptType::Int:
    case ScriptType::String: return sizeof(int32_t);
    case ScriptType::Char:
    case ScriptType::Byte: return 1;
    default: return 0;
    }
}

ScriptType binary_result_type(ScriptType left, ScriptType right)
{
    for (const ScriptType dominant : {ScriptType::Void, ScriptType::String, ScriptType::Double}) {
        if (left == dominant || right == dominant)
            return dominant;
    }
    return is_integer(left) || is_integer(right) ? ScriptType::Int : ScriptType::Undefined;
}
