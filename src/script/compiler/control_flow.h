#pragma once

#include "script/compiler/operand.h"

#include <vector>

class PCode;

namespace script {

class Emitter;

/// The jumps of if, while, do, for, switch, break and continue. Where a condition has just been compiled, it is on top
/// of the stack.
class ControlFlow {
public:
    ControlFlow(PCode& program, Emitter& emitter) : program_(program), emitter_(emitter) {}

    void begin_if();
    void begin_else();
    void end_if();

    /// Marks the position to which a loop jumps back.
    void begin_loop();
    void leave_loop_if_false();
    void place_continue_target();
    void end_while();
    void end_do();

    /// The increment of a for loop is read before the body but runs after it, so the body is inserted in front of it.
    void begin_for_increment();
    void begin_for_body();
    void end_for();

    void begin_switch(const Operand& selector);
    void add_case(int32_t value);
    void add_default();
    void end_switch();

    void emit_break();
    void emit_continue();

private:
    enum class Kind { branch, loop, selection };

    struct Case {
        int32_t value;
        int position;
    };

    struct Statement {
        Kind kind;
        int start;
        uint32_t end_label;   // behind the statement
        uint32_t inner_label; // the else part, the continue target or the default case
        bool inner_label_placed = false;
        int increment_start = 0;
        int increment_length = 0;
        std::vector<Case> cases = {};
    };

    Statement& open(Kind kind);
    void place_inner_label();
    void close();

    PCode& program_;
    Emitter& emitter_;
    std::vector<Statement> statements_; // the open ones, innermost last
};

} // namespace script
