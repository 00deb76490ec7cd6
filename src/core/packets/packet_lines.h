#pragma once

#include "base/packet_store.h"

#include <optional>

/// The packets of a display: the newest of those that arrived, with their selection.
///
/// A *line* is a packet's number since the last `clear`, from 1, and stays the same while older ones are dropped.
/// A *row* is a position among the lines on show, from 0. Only `listener` may be used by another thread.
class ZelPacketLines {
public:
    using Line = int64_t;
    static constexpr int maximum_lines = 50000;
    static constexpr std::size_t default_maximum_bytes = 64 << 20;

    explicit ZelPacketLines(std::size_t maximum_bytes = default_maximum_bytes) : store_(maximum_bytes) {}

    ZelPacketListener& listener() { return store_; }
    const ZelPacketFormat& format() const { return format_; }
    /// Also clears, since the stored packets have the old format.
    void set_format(const ZelPacketFormat& format);
    void clear();

    /// Takes in what has arrived and drops the oldest lines. Answers the number of new ones.
    int64_t take_new_lines();

    Line total_lines() const { return total_lines_; }
    Line first_line() const { return total_lines_ - kept_lines_ + 1; }
    bool is_kept(Line line) const { return line >= first_line() && line <= total_lines_; }
    /// A kept line's packet, valid until the next call.
    const ZelPacket& packet(Line line) const;

    int selected_count() const { return selected_count_; }
    void toggle_selection(Line line);
    void deselect_all();

    /// While on, the rows are the lines that were selected when it was turned on.
    void set_filter(bool on);
    bool is_filtered() const { return filtered_lines_.has_value(); }
    int row_count() const { return filtered_lines_ ? int(filtered_lines_->size()) : kept_lines_; }
    Line line_at(int row) const { return filtered_lines_ ? (*filtered_lines_)[row] : first_line() + row; }
    /// The row of that line or, when it is not on show, of the nearest one; -1 without rows.
    int row_of(Line line) const;

private:
    uint8_t& flags_of(Line line) { return store_.record_flags(line - first_line()); }
    void drop_oldest_line();

    ZelPacketStore store_;
    ZelPacketFormat format_{0};
    mutable ZelPacket packet_{format_};
    Line total_lines_ = 0;
    int kept_lines_ = 0;
    int selected_count_ = 0;
    std::optional<std::vector<Line>> filtered_lines_;
};
