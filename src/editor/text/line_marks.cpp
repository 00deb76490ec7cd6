/*
 * Keeps the line numbers sorted and without duplicates, which the binary searches rely on, while
 * edits shift or permute the lines.
 */
#include "editor/text/line_marks.h"

#include <algorithm>

bool LineMarks::contains(int line) const
{
    return std::ranges::binary_search(lines_, line);
}

int LineMarks::next_after(int line) const
{
    const auto next = std::ranges::upper_bound(lines_, line);
    return next == lines_.end() ? -1 : *next;
}

int LineMarks::previous_before(int line) const
{
    const auto next = std::ranges::lower_bound(lines_, line);
    return next == lines_.begin() ? -1 : *std::prev(next);
}

void LineMarks::add(int line)
{
    if (!contains(line))
        lines_.insert(std::ranges::lower_bound(lines_, line), line);
}

void LineMarks::remove(int line)
{
    std::erase(lines_, line);
}

// Marks below the replaced lines shift by the difference: with marks 3, 5 and 9, replacing 2 lines
// from 4 on by 5 leaves 3 and 12.
void LineMarks::follow_replacement(int first_line, int removed, int inserted)
{
    const auto below = lines_.erase(std::ranges::lower_bound(lines_, first_line),
                                    std::ranges::lower_bound(lines_, first_line + removed));
    std::for_each(below, lines_.end(), [&](int& line) { line += inserted - removed; });
}

void LineMarks::follow_reordering(int first_line, const std::vector<int>& new_places)
{
    for (int& line : lines_) {
        if (line >= first_line && line - first_line < int(new_places.size()))
            line = first_line + new_places[line - first_line];
    }
    // A permutation can leave the numbers out of order, and the searches need them ascending.
    std::ranges::sort(lines_);
}
