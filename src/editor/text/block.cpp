/*
 * Works out which columns of a line a marked block covers and moves the block along while its text
 * is edited. The follow methods count the inserted or deleted columns or lines in front of each
 * edge and shift that edge; a block left empty becomes a default Block, for which exists() is
 * false. The rest splits outside text into pieces and holds the clipboard.
 */
#include "editor/text/block.h"

#include <algorithm>

namespace {

/// How many of the `count` numbers from `from` on lie below `limit`.
int count_below(int from, int count, int limit)
{
    return std::clamp(limit - from, 0, count);
}

/// Only a block within one line follows the characters of that line.
bool lies_within_line(const Block& block, int line)
{
    return block.covers_line(line) && block.height == 1 && block.kind != BlockKind::line;
}

void set_columns(Block& block, ColumnRange columns)
{
    // A stream stores its end column as width, the other kinds a difference: columns 5 to 8
    // exclusive give 8 or 3.
    block.first_column = columns.first;
    block.width = block.kind == BlockKind::stream ? columns.end : columns.end - columns.first;
    if (columns.end <= columns.first)
        block = {};
}

} // namespace

std::string_view ColumnRange::of(std::string_view line) const
{
    // substr() throws for a start beyond the end of the line, but clips a length that is too
    // large, as line_end gives.
    if (end <= first || std::size_t(first) > line.size())
        return {};
    return line.substr(first - 1, end - first);
}

ColumnRange Block::columns_on(int line) const
{
    if (!covers_line(line))
        return {1, 1};
    if (kind == BlockKind::column)
        return {first_column, first_column + width};
    if (kind == BlockKind::stream)
        return {line == first_line ? first_column : 1, line == last_line() ? width : ColumnRange::line_end};
    // A line block covers the whole line, which is the default range.
    return {};
}

void Block::follow_insertion(TextPosition at, int count)
{
    if (!lies_within_line(*this, at.line))
        return;
    const auto [first, end] = columns_on(at.line);
    set_columns(*this, {at.column < first ? first + count : first, at.column < end ? end + count : end});
}

void Block::follow_deletion(TextPosition at, int count)
{
    if (!lies_within_line(*this, at.line))
        return;
    const auto [first, end] = columns_on(at.line);
    // Deleting 4 characters at column 3 under columns 5 to 8 exclusive takes 2 from the start and
    // 4 from the end, which leaves 3 to 4.
    set_columns(*this, {first - count_below(at.column, count, first), end - count_below(at.column, count, end)});
}

void Block::follow_inserted_lines(int after_line, int count)
{
    if (!exists())
        return;
    if (after_line < first_line)
        first_line += count;
    else if (after_line < last_line())
        height += count;
}

void Block::follow_deleted_lines(int from_line, int count)
{
    if (!exists())
        return;
    const int above = count_below(from_line, count, first_line);
    height -= count_below(from_line, count, last_line() + 1) - above;
    first_line -= above;
    if (height == 0 || (kind == BlockKind::stream && height == 1 && width <= first_column))
        *this = {};
}

BlockText BlockText::from_plain_text(std::string_view text)
{
    BlockText result{.raw_tabs = true};
    // A line end at the very end gives an empty last piece: "a\r\nb\n" becomes "a", "b" and "".
    for (auto end = text.find('\n'); end != text.npos; end = text.find('\n')) {
        const std::string_view piece = text.substr(0, end);
        result.pieces.emplace_back(piece.ends_with('\r') ? piece.substr(0, end - 1) : piece);
        text.remove_prefix(end + 1);
    }
    result.pieces.emplace_back(text);
    return result;
}

std::optional<BlockText>& block_clipboard()
{
    static std::optional<BlockText> clipboard;
    return clipboard;
}
