/*
 * Turns the packets in the store into numbered lines, drops the oldest when there are too many,
 * and maps lines to rows with or without a filter. Arrivals count only from the next
 * take_new_lines. A store index is a line less first_line(), so the store's head and kept_lines_
 * must move together.
 */
#include "core/packets/packet_lines.h"

void ZelPacketLines::set_format(const ZelPacketFormat& format)
{
    clear();
    format_ = format;
    packet_ = ZelPacket(format_);
}

void ZelPacketLines::clear()
{
    store_.clear();
    total_lines_ = kept_lines_ = selected_count_ = 0;
    if (filtered_lines_)
        filtered_lines_->clear();
}

int64_t ZelPacketLines::take_new_lines()
{
    // With 120 records in the store and 100 lines kept, 20 are new.
    const int arrived = int(store_.record_count()) - kept_lines_;
    total_lines_ += arrived;
    kept_lines_ += arrived;

    // A quarter of the store stays free for what arrives until the next call.
    const std::size_t most_bytes = store_.maximum_bytes() / 4 * 3;
    while (kept_lines_ > maximum_lines || (kept_lines_ > 0 && store_.byte_count() > most_bytes))
        drop_oldest_line();
    if (filtered_lines_)
        std::erase_if(*filtered_lines_, [this](Line line) { return !is_kept(line); });
    return arrived;
}

void ZelPacketLines::drop_oldest_line()
{
    // The flags go with the record, so the selection count is corrected before the record is
    // skipped.
    if (flags_of(first_line()) & ZelPacket::selected)
        --selected_count_;
    store_.skip_head_records(1);
    --kept_lines_;
}

const ZelPacket& ZelPacketLines::packet(Line line) const
{
    if (store_.read_record(line - first_line(), packet_) != 0)
        packet_.reset();
    return packet_;
}

void ZelPacketLines::toggle_selection(Line line)
{
    uint8_t& flags = flags_of(line);
    flags ^= ZelPacket::selected;
    selected_count_ += (flags & ZelPacket::selected) ? 1 : -1;
}

void ZelPacketLines::deselect_all()
{
    for (Line line = first_line(); line <= total_lines_; ++line)
        flags_of(line) &= ~ZelPacket::selected;
    selected_count_ = 0;
    // A filter that is on is rebuilt and, with nothing selected, has no rows.
    set_filter(is_filtered());
}

void ZelPacketLines::set_filter(bool on)
{
    filtered_lines_.reset();
    if (!on)
        return;
    filtered_lines_.emplace();
    for (Line line = first_line(); line <= total_lines_; ++line) {
        if (flags_of(line) & ZelPacket::selected)
            filtered_lines_->push_back(line);
    }
}

int ZelPacketLines::row_of(Line line) const
{
    const int64_t row = filtered_lines_ ? std::ranges::lower_bound(*filtered_lines_, line) - filtered_lines_->begin()
                                        : std::max<int64_t>(line - first_line(), 0);
    return int(std::min<int64_t>(row, row_count() - 1));
}
