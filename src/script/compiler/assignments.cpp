#include "script/compiler/assignments.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/compiler.h"
#include "script/compiler/emitter.h"
#include "script/compiler/memory_access.h"
#include "script/compiler/operands.h"
#include "script/compiler/operators.h"
#include "script/compiler/symbol.h"

#include <QString>

namespace script {

namespace {

void reject_void(const Operand& value)
{
    if (value.type == ScriptType::Void)
        fail("'void' type not allowed in assignment");
}

bool is_commutative(int token)
{
    return token == '+' || token == '*' || token == '&' || token == '|' || token == '^';
}

std::string copy_warning(const Operand& target, const Operand& source)
{
    return QString::asprintf("Check assign ('%s', '%s', %u, %u, %06x, %06x, al(%d, %d), ref(%d, %d))",
                             target.variable->name.c_str(), source.variable->name.c_str(), target.object_size(),
                             source.object_size(), target.address, source.address, target.on_stack, source.on_stack,
                             target.reference, source.reference)
        .toStdString();
}

} // namespace

void Assignments::assign(Operand target, const Operand& value)
{
    if (target.constant)
        fail("Constant '", target.constant->name, "' not allowed on left side of assignment.");
    reject_void(value);
    target = with_raw_signal_value(target);
    if (!is_aggregate(target.type) && !is_aggregate(value.type))
        memory_.emit_store(target, value.type);
    else if (is_aggregate(target.type) && is_aggregate(value.type) && value.variable && !value.moved)
        copy(target, value);
    else
        fail("Structs or array types are not allowed in assignments");
}

void Assignments::copy(const Operand& target, const Operand& source)
{
    host_.warning(copy_warning(target, source));
    if (target.on_stack)
        emitter_.emit_op(OP_SWAP);
    memory_.push_address(target);
    emitter_.emit_op(OP_COPY_BLOCK, std::min(target.object_size(), source.object_size()));
}

void Assignments::assign_compound(const Operand& target, int token, const Operand& value)
{
    if (target.constant)
        fail("Non lvalue not allowed for += operator.");
    reject_void(value);
    if (is_aggregate(value.type))
        fail("structs and arrays types are not allowed in assignments");
    const BinaryOperator& operation = binary_operator(token);
    if (target.type == ScriptType::Double && (operation.integers_only() || token == '%'))
        fail("lvalue of type 'int' required");

    // The operation takes place in the target's type: `i *= 2.5` doubles i.
    emitter_.convert(value.type, target.type);
    if (target.on_stack)
        emitter_.emit_op(OP_OVER);
    const ScriptType loaded = memory_.emit_load(target, LoadMode::read);
    if (!is_number(loaded) || !is_number(value.type))
        fail("Invalid data type - no suited operator available.");
    if (!is_commutative(token))
        emitter_.emit_op(OP_SWAP);
    emitter_.emit_reduced(operation.opcode(loaded));
    memory_.emit_store(target, loaded);
}

void Assignments::initialize(const ScriptVariable& variable, const Operand& value)
{
    memory_.emit_store(place_of(variable), value.type);
}

} // namespace script
