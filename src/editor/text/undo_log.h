#pragma once

#include "editor/text/block.h"

#include <string>
#include <variant>
#include <vector>

// Every change of a text is one of four records. Applying a record turns it into the one that takes it back, so the
// same record serves undo and redo, and neither depends on the cursor or the insert mode.

/// Replaces `length` characters of a line by `text`.
struct ReplaceText {
    TextPosition at;
    int length = 0;
    std::string text;
};

/// Replaces `count` lines by `lines`.
struct ReplaceLines {
    int first_line = 0;
    int count = 0;
    std::vector<std::string> lines;
};

/// Moves the line at `first_line + i` to `first_line + new_places[i]`.
struct ReorderLines {
    int first_line = 0;
    std::vector<int> new_places;
};

struct SetTabWidth {
    int width = 0;
};

using UndoRecord = std::variant<ReplaceText, ReplaceLines, ReorderLines, SetTabWidth>;

/// What undo and redo put back besides the text.
struct EditState {
    TextPosition cursor;
    TextPosition window;
    Block block;
    bool modified = false;
};

/// All that one command changed.
struct UndoStep {
    EditState before;
    EditState after;
    std::vector<UndoRecord> records;

    bool involves_block() const { return before.block.exists() || after.block.exists(); }
};

/// The history of a text: the steps done, followed by those undone.
class UndoLog {
public:
    /// Groups nest; the outermost makes one step, unless nothing was recorded in it.
    void begin_group(const EditState& state);
    void end_group(const EditState& state);
    /// Outside a group the record joins the latest step.
    void record(UndoRecord record);

    /// The step to take back or to do again, which from now on counts as such; null when there is none.
    UndoStep* step_back();
    UndoStep* step_forward();
    bool can_undo() const { return done_ > 0; }
    bool can_redo() const { return done_ < steps_.size(); }

    void forget_redo();
    void reset();
    /// Nothing is recorded ever again.
    void disable();

private:
    std::vector<UndoStep> steps_;
    std::size_t done_ = 0;
    UndoStep open_step_;
    int depth_ = 0;
    bool disabled_ = false;
};
