// Marking a block.

#include "editor/text/characters.h"
#include "editor/text/text_buffer.h"

#include <algorithm>

namespace {

/// Consecutive lines or columns.
struct Extent {
    int first;
    int last;

    int size() const { return last - first + 1; }
};

Extent with_nearer_end_at(int position, Extent extent)
{
    if (position - extent.first < extent.last - position)
        return {position, extent.last};
    return {extent.first, position};
}

Extent remarked_lines(Extent lines, int line)
{
    return line == lines.first || line == lines.last ? Extent{line, line} : with_nearer_end_at(line, lines);
}

Extent remarked_side(Extent side, int position)
{
    const bool inside = position >= side.first && position <= side.last;
    return inside && side.size() == 2 ? Extent{position, position} : with_nearer_end_at(position, side);
}

Block stream_between(TextPosition from, TextPosition to)
{
    if (from == to)
        return {};
    if (std::pair(to.line, to.column) < std::pair(from.line, from.column))
        std::swap(from, to);
    return {BlockKind::stream, from.column, from.line, to.column, to.line - from.line + 1};
}

/// Two corners in column 1 mark whole lines. The later line and the later column are left out.
Block area_between(TextPosition a, TextPosition b)
{
    const int first_line = std::min(a.line, b.line);
    const int line_distance = std::abs(a.line - b.line);
    if (a.column == 1 && b.column == 1)
        return {BlockKind::line, 1, first_line, 1, line_distance};
    return {BlockKind::column, std::min(a.column, b.column), first_line, std::abs(a.column - b.column),
            line_distance + 1};
}

} // namespace

void TvaTextBuffer::set_block(const Block& block)
{
    Block cut = block;
    cut.height = std::min(cut.height, line_count() - cut.first_line + 1);
    const bool valid =
        cut.exists() && cut.first_line >= first_text_line && cut.first_column >= 1 && cut.width > 0 && cut.height > 0;
    if (valid || block_.exists())
        invalidate_screen();
    block_ = valid ? cut : Block();
}

void TvaTextBuffer::mark_line_block()
{
    if (cursor_.line < first_text_line)
        return;
    Block block = block_.exists() ? block_ : Block{BlockKind::line, 1, cursor_.line, 1, 1};
    if (block_.kind == BlockKind::line) {
        const Extent lines = remarked_lines({block.first_line, block.last_line()}, cursor_.line);
        block.first_line = lines.first;
        block.height = lines.size();
    }
    block.kind = BlockKind::line;
    set_block(block);
}

void TvaTextBuffer::mark_column_block()
{
    if (cursor_.line < first_text_line)
        return;
    Block block = block_.exists() ? block_ : Block{BlockKind::column, cursor_.column, cursor_.line, 1, 1};
    if (block_.kind == BlockKind::column || block_.kind == BlockKind::stream) {
        const Extent lines = remarked_side({block.first_line, block.last_line()}, cursor_.line);
        const Extent columns =
            remarked_side({block.first_column, block.first_column + block.width - 1}, cursor_.column);
        block = {BlockKind::column, columns.first, lines.first, columns.size(), lines.size()};
    }
    block.kind = BlockKind::column;
    set_block(block);
}

void TvaTextBuffer::select_word()
{
    commit_edit_line();
    if (cursor_.column > line_length(cursor_.line) + 1)
        return;
    Extent word{cursor_.column, cursor_.column};
    while (is_word_character(char_at(word.first - 1, cursor_.line)))
        --word.first;
    while (is_word_character(char_at(word.last + 1, cursor_.line)))
        ++word.last;
    if (word.size() > 1)
        set_block({BlockKind::column, word.first, cursor_.line, word.size(), 1});
}

void TvaTextBuffer::begin_selection(bool stream, bool shift)
{
    if (cursor_.line < first_text_line)
        return;
    selection_ = Selection{cursor_, stream, shift};
    unmark_block();
}

void TvaTextBuffer::extend_block()
{
    if (!selection_)
        return;
    const TextPosition end{cursor_.column, std::max(cursor_.line, first_text_line)};
    set_block(selection_->stream ? stream_between(selection_->anchor, end) : area_between(selection_->anchor, end));
}
