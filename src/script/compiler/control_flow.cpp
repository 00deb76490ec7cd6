#include "script/compiler/control_flow.h"

#include "script/compiler/compile_error.h"
#include "script/compiler/emitter.h"
#include "script/machine/pcode.h"

#include <algorithm>

namespace script {

void ControlFlow::begin_if()
{
    emitter_.emit_op(OP_JUMP_IF_ZERO_LABEL, open(Kind::branch).inner_label);
}

void ControlFlow::begin_else()
{
    emitter_.emit_op(OP_JUMP_LABEL, statements_.back().end_label);
    place_inner_label();
}

void ControlFlow::end_if()
{
    close();
}

void ControlFlow::begin_loop()
{
    open(Kind::loop);
}

void ControlFlow::leave_loop_if_false()
{
    emitter_.emit_op(OP_JUMP_IF_ZERO_LABEL, statements_.back().end_label);
}

void ControlFlow::place_continue_target()
{
    place_inner_label();
}

void ControlFlow::end_while()
{
    Statement& loop = statements_.back();
    program_.patch_jumps(loop.start, loop.inner_label, loop.start);
    loop.inner_label_placed = true;
    emitter_.emit_op(OP_JUMP, loop.start);
    close();
}

void ControlFlow::end_do()
{
    emitter_.emit_op(OP_JUMP_IF_NOT_ZERO, statements_.back().start);
    close();
}

void ControlFlow::begin_for_increment()
{
    leave_loop_if_false();
    statements_.back().increment_start = emitter_.position();
}

void ControlFlow::begin_for_body()
{
    Statement& loop = statements_.back();
    loop.increment_length = emitter_.position() - loop.increment_start;
    program_.reset_window();
    program_.set_insert_position(loop.increment_start);
}

void ControlFlow::end_for()
{
    const Statement& loop = statements_.back();
    place_inner_label();
    // Behind this loop's increment may lie those of the loops around it.
    program_.set_insert_position(emitter_.position() + loop.increment_length);
    emitter_.emit_op(OP_JUMP, loop.start);
    close();
}

void ControlFlow::begin_switch(const Operand& selector)
{
    emitter_.convert(selector.type, ScriptType::Int);
    const Statement& selection = open(Kind::selection);
    emitter_.emit_op(OP_SWITCH, 0); // end_switch() fills in where the case table is
    emitter_.emit_op(OP_JUMP_LABEL, selection.inner_label);
}

void ControlFlow::add_case(int32_t value)
{
    statements_.back().cases.push_back({value, emitter_.position()});
}

void ControlFlow::add_default()
{
    if (statements_.back().inner_label_placed)
        fail("'default' must not be defined twice in switch-statement.");
    place_inner_label();
}

void ControlFlow::end_switch()
{
    const Statement& selection = statements_.back();
    emitter_.emit_op(OP_JUMP_LABEL, selection.end_label);
    program_.patch_word(emitter_.position(), selection.start + 1);
    emitter_.emit_op(OP_CASE_TABLE, static_cast<uint32_t>(selection.cases.size()));
    for (const Case& entry : selection.cases) {
        program_.emit_word(entry.value);
        program_.emit_word(entry.position);
    }
    close();
}

void ControlFlow::emit_break()
{
    const auto innermost = std::find_if(statements_.rbegin(), statements_.rend(),
                                        [](const Statement& statement) { return statement.kind != Kind::branch; });
    if (innermost == statements_.rend())
        fail("'break' is not allowed outside of loops.");
    emitter_.emit_op(OP_JUMP_LABEL, innermost->end_label);
}

void ControlFlow::emit_continue()
{
    const auto innermost = std::find_if(statements_.rbegin(), statements_.rend(),
                                        [](const Statement& statement) { return statement.kind == Kind::loop; });
    if (innermost == statements_.rend())
        fail("'continue' is not allowed outside of loops.");
    emitter_.emit_op(OP_JUMP_LABEL, innermost->inner_label);
}

ControlFlow::Statement& ControlFlow::open(Kind kind)
{
    statements_.push_back({kind, emitter_.position(), emitter_.new_label(), emitter_.new_label()});
    return statements_.back();
}

void ControlFlow::place_inner_label()
{
    Statement& statement = statements_.back();
    emitter_.place_label(statement.inner_label, statement.start);
    statement.inner_label_placed = true;
}

/// Without an else part or a default case, their label leads behind the statement.
void ControlFlow::close()
{
    const Statement& statement = statements_.back();
    if (!statement.inner_label_placed)
        place_inner_label();
    emitter_.place_label(statement.end_label, statement.start);
    statements_.pop_back();
}

} // namespace script
