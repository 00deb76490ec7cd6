#include "script/compiler/emitter.h"

#include "script/compiler/compiler.h"
#include "script/machine/pcode.h"

namespace script {

namespace {

std::optional<Opcode> conversion(ScriptType from, ScriptType to)
{
    if (is_integer(from) && to == ScriptType::Double)
        return OP_INT_TO_DOUBLE;
    if (from == ScriptType::Double && is_integer(to))
        return OP_DOUBLE_TO_INT;
    return std::nullopt;
}

} // namespace

Emitter::Emitter(ScriptCompiler& host) : host_(host), program_(*host.program) {}

bool Emitter::checked_arrays() const
{
    return host_.checked_arrays;
}

int Emitter::position() const
{
    return program_.code_position();
}

void Emitter::set_line(int line)
{
    program_.set_source_line(line);
}

void Emitter::emit_op(Opcode opcode)
{
    program_.emit_byte(opcode);
}

void Emitter::emit_op(Opcode opcode, uint32_t operand)
{
    program_.emit_byte(opcode);
    program_.emit_word(operand);
}

void Emitter::emit_reduced(Opcode opcode)
{
    emit_op(opcode);
    reduce();
}

void Emitter::reduce()
{
    if (program_.reduce(host_.optimize) == PCode::IndexCheck::out_of_bounds)
        host_.warning("Array bounds violated");
}

void Emitter::push_int(int32_t value)
{
    program_.emit_push_int(value, host_.optimize);
}

void Emitter::push(Constant value)
{
    if (value.is_double())
        program_.emit_push_double(value.to_double(), host_.optimize);
    else
        push_int(value.to_int());
}

void Emitter::push_address(uint32_t address, bool local)
{
    program_.emit_push_address(address, local, host_.optimize);
}

void Emitter::set_size(uint32_t size)
{
    if (host_.checked_arrays)
        program_.emit_set_size(size, host_.optimize);
}

void Emitter::scale_index(int32_t element_size)
{
    if (element_size == 1)
        return;
    push_int(element_size);
    emit_reduced(host_.checked_arrays ? OP_SCALE_INDEX : OP_I_MUL);
}

void Emitter::drop(int count)
{
    if (count == 0)
        return;
    program_.emit_drop(count, host_.optimize);
    reduce();
}

void Emitter::emit_data_block(uint32_t address, bool local, std::span<const uint8_t> bytes)
{
    emit_op(local ? OP_INIT_LOCAL : OP_INIT_GLOBAL, address);
    program_.emit_word(static_cast<uint32_t>(bytes.size()));
    program_.emit_data(bytes);
}

Operand Emitter::value(ScriptType type) const
{
    return {.type = type, .end = position(), .on_stack = true};
}

void Emitter::convert(ScriptType from, ScriptType to)
{
    if (const auto opcode = conversion(from, to))
        emit_op(*opcode);
}

void Emitter::convert_earlier(const Operand& value, ScriptType to)
{
    if (const auto opcode = conversion(value.type, to))
        program_.emit_byte(*opcode, value.end);
}

void Emitter::place_label(uint32_t label, int from)
{
    program_.patch_jumps(from, label, position());
}

} // namespace script
