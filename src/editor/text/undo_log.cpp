/*
 * Collects records in an open step and files it when the outermost group ends. `done_` divides the
 * steps done from those undone, so undo and redo only move it.
 */
#include "editor/text/undo_log.h"

#include <utility>

void UndoLog::begin_group(const EditState& state)
{
    if (depth_++ == 0)
        open_step_.before = state;
}

void UndoLog::end_group(const EditState& state)
{
    if (depth_ == 0 || --depth_ > 0 || open_step_.records.empty())
        return;
    open_step_.after = state;
    forget_redo();
    steps_.push_back(std::exchange(open_step_, {}));
    ++done_;
}

void UndoLog::record(UndoRecord record)
{
    if (disabled_)
        return;
    if (depth_ > 0) {
        open_step_.records.push_back(std::move(record));
        return;
    }
    // Dropping the undone steps first makes `back()` the latest step done. Without any step the
    // record is dropped.
    forget_redo();
    if (!steps_.empty())
        steps_.back().records.push_back(std::move(record));
}

UndoStep* UndoLog::step_back()
{
    return can_undo() ? &steps_[--done_] : nullptr;
}

UndoStep* UndoLog::step_forward()
{
    return can_redo() ? &steps_[done_++] : nullptr;
}

void UndoLog::forget_redo()
{
    steps_.resize(done_);
}

// `depth_` stays, so that groups still open can end normally.
void UndoLog::reset()
{
    steps_.clear();
    open_step_.records.clear();
    done_ = 0;
}

void UndoLog::disable()
{
    reset();
    disabled_ = true;
}
