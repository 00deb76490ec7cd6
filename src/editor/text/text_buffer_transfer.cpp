// Extracting, pasting, copying, moving and deleting blocks.

#include "editor/text/text_buffer.h"

#include <algorithm>

std::optional<BlockText> TvaTextBuffer::extract_block()
{
    if (!block_.exists())
        return std::nullopt;
    commit_edit_line();
    BlockText text{.kind = block_.kind};
    for (int line = block_.first_line; line <= block_.last_line(); ++line) {
        std::string& piece = text.pieces.emplace_back(block_.columns_on(line).of(line_text(line)));
        if (block_.kind == BlockKind::column)
            piece.resize(block_.width, ' ');
    }
    return text;
}

std::string TvaTextBuffer::block_plain_text()
{
    const auto block_text = extract_block();
    if (!block_text)
        return {};
    std::string text;
    int line = block_.first_line;
    for (const std::string& piece : block_text->pieces) {
        if (line > block_.first_line)
            text += '\n';
        text += remove_tab_filler(piece, tab_width(), block_.columns_on(line++).first);
    }
    return text;
}

void TvaTextBuffer::paste_block(const BlockText& text, bool lines_after_cursor_line)
{
    if (read_only_ || text.is_empty() || (text.kind != BlockKind::line && !can_edit_cursor_line()))
        return;
    commit_edit_line();
    const UndoGroup group(*this);
    if (text.kind == BlockKind::stream)
        paste_stream(text);
    else if (text.kind == BlockKind::line)
        paste_lines(text.pieces, lines_after_cursor_line);
    else
        paste_rows(cursor_, text.pieces, insert_mode());
}

void TvaTextBuffer::paste_stream(const BlockText& text)
{
    const bool insert = insert_mode();
    const auto stored = [&](const std::string& piece, int column) {
        return text.raw_tabs ? add_tab_filler(piece, tab_width(), column) : piece;
    };

    const std::string first = stored(text.pieces.front(), cursor_.column);
    put_text(cursor_, first, insert);
    TextPosition end{cursor_.column + int(first.size()), cursor_.line};
    if (text.pieces.size() > 1) {
        std::string rest(ColumnRange{end.column}.of(cursor_line_text()));
        replace_text(end, ColumnRange::line_end, {});
        std::vector<std::string> lines;
        for (const std::string& piece : std::span(text.pieces).subspan(1)) {
            lines.push_back(stored(piece, 1));
            if (!insert)
                rest.erase(0, lines.back().size());
        }
        end = {int(lines.back().size()) + 1, cursor_.line + int(lines.size())};
        lines.back() += rest;
        add_lines(cursor_.line, std::move(lines));
    }
    place_cursor(end);
}

void TvaTextBuffer::paste_lines(const std::vector<std::string>& lines, bool after_cursor_line)
{
    if (insert_mode()) {
        add_lines(after_cursor_line ? cursor_.line : std::max(cursor_.line - 1, 1), lines);
        return;
    }
    const int first_line = std::max(cursor_.line, first_text_line);
    const int overwritten = std::min(int(lines.size()), line_count() - first_line + 1);
    for (int i = 0; i < overwritten; ++i)
        set_line_text(first_line + i, lines[i]);
    add_lines(line_count(), {lines.begin() + overwritten, lines.end()});
}

void TvaTextBuffer::paste_rows(TextPosition at, const std::vector<std::string>& rows, bool insert)
{
    const int missing_lines = at.line + int(rows.size()) - 1 - line_count();
    add_lines(line_count(), std::vector<std::string>(std::max(missing_lines, 0)));
    for (const std::string& row : rows) {
        put_text(at, row, insert);
        trim_line(at.line++);
    }
}

void TvaTextBuffer::erase_rows(const Block& block)
{
    for (int line = block.first_line; line <= block.last_line(); ++line)
        replace_text({block.first_column, line}, block.width, {});
}

bool TvaTextBuffer::can_transfer_block()
{
    if (!block_.exists())
        report(TextMessage::no_block);
    return (block_.kind == BlockKind::line && !read_only_) ||
           (block_.kind == BlockKind::column && can_edit_cursor_line());
}

void TvaTextBuffer::copy_block()
{
    if (!can_transfer_block())
        return;
    BlockText text = *extract_block();
    const UndoGroup group(*this);
    Block copy = block_;
    if (copy.kind == BlockKind::line) {
        add_lines(cursor_.line, std::move(text.pieces));
        copy.first_line = cursor_.line + 1;
    } else {
        paste_rows(cursor_, text.pieces, true);
        copy.first_column = cursor_.column;
        copy.first_line = cursor_.line;
    }
    set_block(copy);
}

void TvaTextBuffer::move_block()
{
    if (!can_transfer_block())
        return;
    BlockText text = *extract_block();
    const UndoGroup group(*this);
    if (block_.kind == BlockKind::line)
        move_line_block(std::move(text.pieces));
    else
        move_column_block(text.pieces);
}

void TvaTextBuffer::move_line_block(std::vector<std::string> lines)
{
    Block moved = block_;
    if (cursor_.line >= moved.first_line - 1 && cursor_.line <= moved.last_line()) {
        cursor_line(moved.first_line - 1);
        return;
    }
    delete_line_block();
    add_lines(cursor_.line, std::move(lines));
    moved.first_line = cursor_.line + 1;
    set_block(moved);
}

void TvaTextBuffer::move_column_block(const std::vector<std::string>& rows)
{
    Block moved = block_;
    if (moved.covers_line(cursor_.line) && cursor_.column >= moved.first_column + moved.width - 1)
        move_cursor(Direction::left, moved.width);
    erase_rows(moved);
    paste_rows(cursor_, rows, true);
    moved.first_column = cursor_.column;
    moved.first_line = cursor_.line;
    set_block(moved);
}

void TvaTextBuffer::delete_block()
{
    if (read_only_ || !block_.exists())
        return;
    commit_edit_line();
    const UndoGroup group(*this);
    if (block_.kind == BlockKind::stream)
        delete_stream_block();
    else if (block_.kind == BlockKind::line)
        delete_line_block();
    else
        delete_column_block();
    unmark_block();
}

void TvaTextBuffer::delete_stream_block()
{
    const Block block = block_;
    const TextPosition start{block.first_column, block.first_line};
    const std::string rest(ColumnRange{block.width}.of(line_text(block.last_line())));
    place_cursor(start);
    replace_text({std::min(start.column, line_length(start.line) + 1), start.line}, ColumnRange::line_end, rest);
    remove_lines(block.first_line + 1, block.height - 1);
}

void TvaTextBuffer::delete_line_block()
{
    const int lines_up_to_cursor = std::clamp(cursor_.line - block_.first_line + 1, 0, block_.height);
    const int new_window_line = window_.line - lines_up_to_cursor;
    const int new_cursor_line = cursor_.line - lines_up_to_cursor;
    remove_lines(block_.first_line, block_.height);
    set_window({window_.column, new_window_line});
    cursor_line(new_cursor_line);
}

void TvaTextBuffer::delete_column_block()
{
    erase_rows(block_);
    if (block_.covers_line(cursor_.line))
        move_cursor(Direction::left, std::clamp(cursor_.column - block_.first_column, 0, block_.width));
}
