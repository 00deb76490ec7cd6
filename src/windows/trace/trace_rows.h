#pragma once

#include "windows/trace/trace_line.h"

#include <deque>
#include <memory>
#include <vector>

class TraceMessageStore;

/// The rows of a trace as of the last `fetch`, with their selection. GUI thread only.
///
/// Rows go by their numbers, which count from 1: a line of the table in fixed-position mode, a frame since the last
/// `clear` in scroll mode, and a position among the frames shown under the display filter.
class TraceRows {
public:
    static constexpr int64_t max_lines = 200'000;

    TraceRows();
    ~TraceRows();

    TraceMessageStore& store() const { return *store_; }
    /// Takes over what the store has received, and provisions it; false when nothing had arrived.
    bool fetch();
    void clear();

    bool is_scroll_mode() const { return scroll_mode_; }
    void set_scroll_mode(bool on) { scroll_mode_ = on; }
    bool has_display_filter() const { return display_filter_; }
    /// Switching on hides all but the selected frames; switching off selects those that were shown.
    void set_display_filter(bool on);

    // The rows of the present mode

    int64_t first() const;
    /// Below `first` when there are no rows.
    int64_t last() const;
    int count() const { return int(last() - first() + 1); }
    bool contains(int64_t number) const { return number >= first() && number <= last(); }
    TraceRow at(int64_t number) const;

    int selected_count() const { return scroll_mode_ ? selected_scroll_ : selected_fixed_; }
    std::vector<CanFrame> selected_frames() const;
    /// Does nothing under the display filter, or for a number that is no row.
    void toggle_selection(int64_t number);
    void deselect_all();

    // Both shapes, whatever the mode

    const std::vector<TraceRow>& table() const { return table_; }
    /// The numbers of the oldest and the newest frame that are held.
    int64_t first_frame() const { return total_ - lines_ + 1; }
    int64_t last_frame() const { return total_; }
    TraceRow frame_row(int64_t number) const;

private:
    CanFrame& frame(int64_t number) const;
    void drop_oldest(int64_t count);

    std::unique_ptr<TraceMessageStore> store_;
    std::vector<TraceRow> table_; ///< a copy, so that rows neither tear nor shift between two fetches
    std::deque<int64_t> shown_;   ///< the frames that pass the display filter
    int64_t total_ = 0;           ///< frames since the last `clear`
    int64_t lines_ = 0;           ///< the newest of them, which the store's queue still holds
    int selected_scroll_ = 0;
    int selected_fixed_ = 0;
    bool scroll_mode_ = false;
    bool display_filter_ = false;
};
