/*
 * Gives the frames and table of a store as numbered rows that hold still between two fetches.
 * `fetch` counts what has arrived, numbers it on from `total_`, drops the oldest frames beyond the
 * limit and copies the table. The accessors then turn a row number into a queue index by way of
 * `first_frame`. A queued frame carries its selection in a flag bit, a table line in its copied
 * row, and one counter for each mode follows these marks.
 */
#include "windows/trace/trace_rows.h"

#include "windows/trace/trace_message_store.h"

namespace {
constexpr uint32_t flag_selected = TraceMessageStore::flag_selected;
}

TraceRows::TraceRows() : store_(std::make_unique<TraceMessageStore>()) {}

TraceRows::~TraceRows() = default;

bool TraceRows::fetch()
{
    // The queue still holds the `lines_` frames taken over before, so the surplus is new. With
    // 199,900 held and 200,150 queued, 250 have arrived, and the oldest 150 are dropped below.
    const int64_t arrived = int64_t(store_->queue().count()) - lines_;
    if (arrived > 0) {
        if (display_filter_) {
            // New frames join the shown ones unconditionally, so switching the filter off selects
            // them too.
            for (int64_t number = total_ + 1; number <= total_ + arrived; ++number)
                shown_.push_back(number);
        }
        total_ += arrived;
        lines_ += arrived;
        if (lines_ > max_lines)
            drop_oldest(lines_ - max_lines);
        store_->copy_table(table_);
    }
    // After the drop, whose blocks the store takes again.
    store_->provision();
    return arrived > 0;
}

void TraceRows::drop_oldest(int64_t count)
{
    // The first number that survives. The selected frames among the dropped ones must be counted
    // off while the queue still holds them.
    const int64_t kept = first_frame() + count;
    for (int64_t number = first_frame(); selected_scroll_ > 0 && number < kept; ++number)
        selected_scroll_ -= frame(number).has_flag(flag_selected);
    shown_.erase(shown_.begin(), std::ranges::lower_bound(shown_, kept));
    // Both steps belong together: `frame` takes its index from `first_frame`, which moves up by
    // `count` as `lines_` shrinks.
    store_->queue().advance_head(std::size_t(count));
    lines_ -= count;
}

void TraceRows::clear()
{
    store_->clear();
    table_.clear();
    shown_.clear();
    total_ = 0;
    lines_ = 0;
    selected_scroll_ = 0;
    selected_fixed_ = 0;
}

void TraceRows::set_display_filter(bool on)
{
    if (std::exchange(display_filter_, on) == on)
        return;
    if (on) {
        for (int64_t number = first_frame(); number <= last_frame(); ++number) {
            if (frame(number).has_flag(flag_selected))
                shown_.push_back(number);
        }
    }
    // One toggle serves both ways: switching on clears the flag of the selected frames, and
    // switching off sets it on the shown ones, whose flag has been clear since.
    for (const int64_t number : shown_)
        frame(number).flags ^= flag_selected;
    selected_scroll_ = on ? 0 : int(shown_.size());
    if (!on)
        shown_.clear();
}

int64_t TraceRows::first() const
{
    return scroll_mode_ && !display_filter_ ? first_frame() : 1;
}

int64_t TraceRows::last() const
{
    if (!scroll_mode_)
        return std::ssize(table_);
    return display_filter_ ? std::ssize(shown_) : last_frame();
}

TraceRow TraceRows::at(int64_t number) const
{
    if (!scroll_mode_)
        return table_[std::size_t(number - 1)];
    return frame_row(display_filter_ ? shown_[std::size_t(number - 1)] : number);
}

CanFrame& TraceRows::frame(int64_t number) const
{
    return store_->queue()[std::size_t(number - first_frame())];
}

TraceRow TraceRows::frame_row(int64_t number) const
{
    // The oldest frame held stands in as its own predecessor, which makes its time difference
    // zero.
    TraceRow row{.frame = frame(number),
                 .previous_time_us = frame(std::max(number - 1, first_frame())).time_us(),
                 .counter = number,
                 .selected = frame(number).has_flag(flag_selected)};
    row.frame.flags &= ~flag_selected;
    return row;
}

std::vector<CanFrame> TraceRows::selected_frames() const
{
    std::vector<CanFrame> frames;
    for (int64_t number = first(); number <= last(); ++number) {
        if (const TraceRow row = at(number); row.selected)
            frames.push_back(row.frame);
    }
    return frames;
}

void TraceRows::toggle_selection(int64_t number)
{
    if (!contains(number) || display_filter_)
        return;
    const int change = at(number).selected ? -1 : 1;
    if (scroll_mode_) {
        frame(number).flags ^= flag_selected;
        selected_scroll_ += change;
    } else {
        // The mark is in the copy only; `copy_table` keeps it by position at the next fetch.
        table_[std::size_t(number - 1)].selected = change > 0;
        selected_fixed_ += change;
    }
}

void TraceRows::deselect_all()
{
    for (int64_t number = first(); selected_count() > 0 && number <= last(); ++number) {
        if (at(number).selected)
            toggle_selection(number);
    }
}
