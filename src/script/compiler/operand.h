#pragma once

#include "script/compiler/type.h"

class ScriptConstant;
class ScriptStruct;
class ScriptVariable;

namespace script {

/// A type as it is written in a definition.
struct DataType {
    ScriptType base = ScriptType::Undefined;
    const ScriptStruct* structure = nullptr;
    bool reference = false;
};

/// What the compiler knows about an expression whose code it has emitted.
///
/// Naming a variable emits nothing: the use decides whether its value is loaded, its address pushed or a value stored.
/// Until then the operand is a place, with either a static address or a computed one on the stack.
struct Operand {
    ScriptType type = ScriptType::Undefined;
    const ScriptVariable* variable = nullptr; ///< the variable or member, or the array of an element
    const ScriptConstant* constant = nullptr; ///< a named constant, whose value has been pushed
    uint32_t address = 0;                     ///< unless `on_stack`
    uint32_t attribute = 0;
    int index_count = 0;    ///< indexes applied to `variable`
    int end = 0;            ///< of a value: the code position behind it, where a conversion can be inserted
    bool local = false;     ///< `address` is relative to the frame
    bool on_stack = false;  ///< the place's address, or the value, has been pushed
    bool reference = false; ///< `address` holds the address of the object
    bool moved = false;     ///< an array plus or minus an offset

    /// Bytes of the variable, row or element that the operand denotes; needs `variable`.
    uint32_t object_size() const;
};

} // namespace script
