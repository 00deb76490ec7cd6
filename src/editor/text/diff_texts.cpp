#include "editor/text/diff_texts.h"

#include "editor/text/diff_set.h"
#include "editor/text/text_buffer.h"

#include <algorithm>

namespace {

std::vector<const DiffRecord*> from_the_top(const TvaDiffSet& set)
{
    std::vector<const DiffRecord*> records;
    for (const DiffRecord& record : set.records())
        records.push_back(&record);
    if (set.is_sed())
        std::ranges::reverse(records);
    return records;
}

/// The buffer line at which the change begins in the left text.
int first_line_of(const DiffRecord& record)
{
    return record.start + (record.type == DIFF_INSERT ? 2 : 1);
}

DiffColour colour_of(const DiffRecord& record, bool reverse)
{
    if (record.type == DIFF_MODIFY)
        return DiffColour::changed;
    return (record.type == DIFF_INSERT) != reverse ? DiffColour::inserted : DiffColour::deleted;
}

/// A change that has `present` lines in this text is to take up `height` lines.
void mark_change(TvaTextBuffer& text, int first_line, int present, int height, DiffColour colour)
{
    text.cursor_line(first_line + present - 1);
    text.insert_lines(height - present);
    text.cursor_line(first_line);
    text.set_diff_colour(height, colour);
    text.add_diff_anchor(first_line);
}

} // namespace

void apply_diff_to_right_text(const TvaDiffSet& set, TvaTextBuffer& right)
{
    // From the bottom, so that no change moves the lines of those that follow.
    auto records = from_the_top(set);
    std::ranges::reverse(records);
    for (const DiffRecord* record : records) {
        const int first_line = first_line_of(*record);
        if (right.cursor_line(first_line) == first_line)
            right.delete_lines(record->delete_count);
        right.cursor_line(first_line - 1);
        for (std::string_view line : record->lines) {
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            right.insert_lines(1, add_tab_filler(line, right.tab_width()));
            right.move_cursor(Direction::down, 1);
        }
    }
}

void build_diff_info(const TvaDiffSet& set, TvaTextBuffer& left, TvaTextBuffer& right)
{
    // Everything above a change is aligned already, so it begins on the same line in both texts.
    int left_filler = 0;
    for (const DiffRecord* record : from_the_top(set)) {
        const int first_line = std::min(first_line_of(*record) + left_filler, left.line_count() + 1);
        const int removed = std::min(record->delete_count, left.line_count() + 1 - first_line);
        const int height = std::max(removed, record->insert_count());
        const DiffColour colour = colour_of(*record, set.is_reverse());
        mark_change(left, first_line, removed, height, colour);
        mark_change(right, first_line, record->insert_count(), height, colour);
        left_filler += height - removed;
    }
}
