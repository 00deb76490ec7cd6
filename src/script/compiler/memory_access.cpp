#include "script/compiler/memory_access.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/compiler.h"
#include "script/compiler/emitter.h"
#include "script/compiler/symbol.h"
#include "script/machine/pcode.h"

#include <array>

namespace script {

namespace {

/// The instructions of one type, in the order of LoadMode.
using LoadOpcodes = std::array<Opcode, 5>;

constexpr LoadOpcodes int_loads{OP_LOAD_INT, OP_POST_INC_INT, OP_POST_DEC_INT, OP_PRE_INC_INT, OP_PRE_DEC_INT};
constexpr LoadOpcodes char_loads{OP_LOAD_CHAR, OP_POST_INC_CHAR, OP_POST_DEC_CHAR, OP_PRE_INC_CHAR, OP_PRE_DEC_CHAR};
constexpr LoadOpcodes byte_loads{OP_LOAD_BYTE, OP_POST_INC_BYTE, OP_POST_DEC_BYTE, OP_PRE_INC_BYTE, OP_PRE_DEC_BYTE};
constexpr LoadOpcodes double_loads{OP_LOAD_DOUBLE, OP_POST_INC_DOUBLE, OP_POST_DEC_DOUBLE, OP_PRE_INC_DOUBLE,
                                   OP_PRE_DEC_DOUBLE};

Opcode host_form(Opcode opcode)
{
    return static_cast<Opcode>(opcode | host_form_bit);
}

bool is_signal(const ScriptStruct& type)
{
    return type.name == "structCandbSignalInt" || type.name == "structCandbSignalFloat";
}

} // namespace

Operand with_raw_signal_value(Operand place)
{
    if (place.type != ScriptType::Struct || !is_signal(*place.variable->struct_type))
        return place;
    if (const ScriptVariable* raw = place.variable->struct_type->member("Raw")) {
        place.type = raw->type;
        place.attribute += raw->attribute;
    }
    return place;
}

Operand MemoryAccess::read(Operand place)
{
    if (place.constant)
        return place;
    place = with_raw_signal_value(place);
    if (is_aggregate(place.type) || place.type == ScriptType::String) {
        push_sized_address(place);
        place.on_stack = true;
        place.end = emitter_.position();
        return place;
    }
    const ScriptType loaded = emit_load(place, LoadMode::read);
    if (!is_number(loaded))
        fail("Cannot compute the value of type '", type_name(ScriptType::Undefined), "'.");
    return emitter_.value(loaded);
}

Operand MemoryAccess::step(const Operand& place, LoadMode mode)
{
    const char* name = mode == LoadMode::pre_increment || mode == LoadMode::post_increment ? "++" : "--";
    if (place.constant)
        fail("Non lvalue not allowed for ", name, " operator.");
    const ScriptType loaded = emit_load(place, mode);
    if (!is_number(loaded))
        fail("'", name, "' not allowed for type '", type_name(loaded), "'.");
    return emitter_.value(loaded);
}

ScriptType MemoryAccess::emit_load(const Operand& place, LoadMode mode)
{
    ScriptType type = place.type;
    uint32_t attribute = place.attribute;
    if (attribute != 0)
        host_.adjust_load(type, attribute);

    const auto column = static_cast<size_t>(mode);
    if (type == ScriptType::Int && mode == LoadMode::read && !place.on_stack) {
        emit_direct_int_load(place, attribute);
    } else {
        push_address(place);
        switch (type) {
        case ScriptType::Int: emit_access(int_loads[column], attribute); break;
        case ScriptType::Double: emit_access(double_loads[column], attribute); break;
        case ScriptType::Char: emitter_.emit_op(char_loads[column]); break;
        case ScriptType::Byte: emitter_.emit_op(byte_loads[column]); break;
        default: break;
        }
    }

    if (is_character(type))
        type = ScriptType::Int;
    return attribute != 0 ? host_.loaded_type(type, attribute) : type;
}

void MemoryAccess::emit_direct_int_load(const Operand& place, uint32_t attribute)
{
    const Opcode load = place.local ? OP_LOAD_LOCAL_INT : OP_LOAD_GLOBAL_INT;
    if (place.reference) {
        emitter_.emit_op(load, place.address);
        emit_access(OP_LOAD_INT, attribute);
    } else if (attribute != 0) {
        emitter_.emit_op(host_form(load), place.address);
        host_.program->emit_word(attribute);
    } else {
        emitter_.emit_op(load, place.address);
    }
}

void MemoryAccess::emit_store(const Operand& place, ScriptType value_type)
{
    ScriptType type = place.type;
    uint32_t attribute = place.attribute;
    if (attribute != 0 && !is_aggregate(value_type))
        host_.adjust_store(value_type, type, attribute);
    if (is_aggregate(value_type) || !is_number(type))
        fail("Invalid type ", std::to_string(static_cast<int>(type)), " on left side of assignment.");

    emitter_.convert(value_type, type);
    if (place.on_stack)
        emitter_.emit_op(OP_SWAP);
    push_address(place);
    if (is_character(type))
        emitter_.emit_op(OP_STORE_BYTE);
    else
        emit_access(type == ScriptType::Double ? OP_STORE_DOUBLE : OP_STORE_INT, attribute);
    emitter_.reduce();
}

void MemoryAccess::push_address(const Operand& place)
{
    if (place.on_stack)
        return;
    emitter_.push_address(place.address, place.local);
    if (place.reference)
        emitter_.emit_op(OP_LOAD_INT);
}

void MemoryAccess::push_sized_address(const Operand& place)
{
    if (place.reference && emitter_.checked_arrays()) {
        emitter_.push_address(place.address, place.local);
        emitter_.emit_op(OP_LOAD_SIZE);
        emitter_.emit_op(OP_LOAD_INT);
        return;
    }
    push_address(place);
    // Indexing has left the bytes up to the end of the array in the size word.
    if (place.index_count == 0)
        emitter_.set_size(place.object_size());
}

void MemoryAccess::emit_access(Opcode opcode, uint32_t attribute)
{
    if (attribute != 0)
        emitter_.emit_op(host_form(opcode), attribute);
    else
        emitter_.emit_op(opcode);
}

} // namespace script
