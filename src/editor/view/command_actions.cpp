/*
 * Builds the larger editor commands from calls of the text buffer and the editor. Commands that
 * work on several lines go through `on_covered_lines`, and those made of several edits hold an
 * `UndoGroup` so that they are undone together. The target holds only references, so cursor, block
 * and saved length live outside it.
 */
#include "editor/view/command_actions.h"

#include "editor/view/editor_clipboard.h"
#include "editor/view/editor_io.h"
#include "editor/view/editor_settings.h"

#include <algorithm>

namespace {

// The column just after the last character, so 1 on an empty line.
int cursor_line_end(const TvaTextBuffer& text)
{
    return int(text.cursor_line_text().size()) + 1;
}

/// One undo step, from the bottom line up. Cursor and window end where they were.
void on_covered_lines(TvaTextBuffer& text, int cursor_length, const std::function<void(bool is_top)>& edit)
{
    const UndoGroup group(text);
    const int top = text.cursor_line();
    const int window_line = text.window_line();
    for (int line = std::min(top + cursor_length - 1, text.line_count()); line >= top; --line) {
        text.cursor_line(line);
        edit(line == top);
    }
    text.window_line(window_line, false);
}

} // namespace

void CommandTarget::centre() const
{
    text.centre_vertically();
    text.centre_horizontally();
}

void CommandTarget::go_to_line_start() const
{
    // Alternates between the indentation and column 1: with the indent at 5, the cursor goes from
    // 9 to 5, then to 1, then to 5 again.
    text.cursor_column(text.cursor_column() == text.indent_column() ? 1 : text.indent_column());
    text.centre_horizontally();
}

void CommandTarget::go_to_line_end() const
{
    text.cursor_column(cursor_line_end(text));
    text.centre_horizontally();
}

void CommandTarget::go_to_next_tab_stop() const
{
    text.move_cursor(Direction::right, distance_to_tab_stop(text.cursor_column(), text.tab_width()));
}

void CommandTarget::go_to_previous_tab_stop() const
{
    // With a tab width of 8 the stops are 1, 9, 17: column 12 is 3 behind a stop and goes to 9,
    // while column 9 is on one and goes a full width back to 1.
    const int behind_stop = (text.cursor_column() - 1) % text.tab_width();
    text.move_cursor(Direction::left, behind_stop == 0 ? text.tab_width() : behind_stop);
}

void CommandTarget::go_to_block_start() const
{
    const Block block = text.block();
    if (!block.exists())
        return;
    text.cursor_line(block.first_line);
    // A line block leaves the cursor's column as it is.
    if (block.kind != BlockKind::line)
        text.cursor_column(block.first_column);
    centre();
}

void CommandTarget::go_to_block_end() const
{
    const Block block = text.block();
    if (!block.exists())
        return;
    text.cursor_line(block.last_line());
    // For a stream block `width` is used as a column in the last line; for a column block it is a
    // count, so first column 5 and width 3 end at 7.
    if (block.kind == BlockKind::stream)
        text.cursor_column(block.width);
    else if (block.kind == BlockKind::column)
        text.cursor_column(block.first_column + block.width - 1);
    centre();
}

void CommandTarget::go_to_next_line() const
{
    const bool was_empty = text.cursor_line_text().empty();
    // Read before the move, because afterwards `indent_column` refers to the next line. That one
    // is used only when the line left behind was empty.
    const int indent_column = text.indent_column();
    text.move_cursor(Direction::down, 1);
    text.cursor_column(was_empty ? text.indent_column() : indent_column);
}

/// The cursor stays on its line for as long as that is in sight.
void CommandTarget::scroll_half_page(Direction direction) const
{
    const bool up = direction == Direction::up;
    const int room = up ? text.window_line() - 1 : text.line_count() - text.window_line() - editor.rows() + 1;
    const int count = std::min(editor.rows() / 4, room);
    if (count <= 0)
        return;
    text.scroll_window(direction, count, true);
    const int distance = text.window_distance(up ? WindowEdge::bottom : WindowEdge::top);
    // Moving against the scrolling brings the cursor back to its line; `distance - 1` stops it at
    // the window's edge.
    text.move_cursor(up ? Direction::down : Direction::up, std::min(count, distance - 1));
}

void CommandTarget::toggle_full_length() const
{
    editor.set_cursor_length(editor.cursor_length() == text.line_count() ? 1 : text.line_count());
}

// Any length above 1 counts as extended, also the full length. Leaving at length 5 stores 5, and
// the next call restores it.
void CommandTarget::toggle_extended_mode() const
{
    const bool extended = editor.cursor_length() > 1;
    if (extended)
        saved_cursor_length = editor.cursor_length();
    editor.set_cursor_length(extended ? 1 : saved_cursor_length);
}

// The first call starts a selection at the cursor, the second ends it and goes to the block's
// start.
void CommandTarget::toggle_mark_mode() const
{
    if (text.cursor_line() < TvaTextBuffer::first_text_line)
        return;
    if (!text.selection_in_progress()) {
        text.begin_selection(false, false);
        text.extend_block();
        return;
    }
    text.end_selection();
    if (const Block block = text.block(); block.exists()) {
        text.cursor_line(block.first_line);
        text.cursor_column(block.first_column);
    }
}

void CommandTarget::change_block_height(int lines) const
{
    Block block = text.block();
    if (!block.exists() || block.kind == BlockKind::stream)
        return;
    // A block keeps at least one line: height 3 changed by -5 gives 1.
    block.height = std::max(block.height + lines, 1);
    text.set_block(block);
}

void CommandTarget::insert_text_using_cursor_length(std::string_view characters) const
{
    on_covered_lines(text, editor.cursor_length(), [&](bool is_top) { text.insert_at_cursor(characters, is_top); });
}

void CommandTarget::delete_text_using_cursor_length(int count) const
{
    on_covered_lines(text, editor.cursor_length(), [&](bool) { text.delete_at_cursor(count); });
}

// The result tells `delete_character` that the block was deleted, so that it takes no further
// character.
bool CommandTarget::delete_selected_stream() const
{
    const bool selected = !editor.persistent_selection() && text.block_kind() == BlockKind::stream;
    if (selected)
        text.delete_block();
    return selected;
}

void CommandTarget::delete_character() const
{
    if (!delete_selected_stream())
        delete_text_using_cursor_length(1);
}

void CommandTarget::delete_left() const
{
    if (text.cursor_column() == 1)
        return;
    const UndoGroup group(text);
    text.move_cursor(Direction::left, 1);
    // In overwrite mode the rest of the line must not shift, so a space replaces the character.
    if (text.insert_mode())
        delete_text_using_cursor_length(1);
    else
        insert_text_using_cursor_length(" ");
}

// Unlike `delete_left`, this changes only the cursor's own line, whatever the cursor's length.
void CommandTarget::delete_left_with_join() const
{
    const UndoGroup group(text);
    if (text.cursor_column() > 1) {
        text.move_cursor(Direction::left, 1);
        if (text.insert_mode())
            text.delete_at_cursor(1);
        else
            text.insert_at_cursor(" ");
    } else if (text.cursor_line() > TvaTextBuffer::first_text_line) {
        // The cursor must stand at the end of the line above before the join, so that it ends
        // where the two lines meet. At the start of the first text line nothing happens.
        text.move_cursor(Direction::up, 1);
        go_to_line_end();
        text.join_line(false);
    }
}

void CommandTarget::new_line(bool split) const
{
    const UndoGroup group(text);
    // Taken before the text changes, so that the new line starts at the old line's indentation.
    const int indent_column = text.indent_column();
    if (split && text.cursor_line() >= TvaTextBuffer::first_text_line)
        text.split_line();
    else
        text.insert_lines(1);
    text.move_cursor(Direction::down, 1);
    text.cursor_column(indent_column);
}

void CommandTarget::duplicate_line() const
{
    const UndoGroup group(text);
    text.insert_lines(1, text.cursor_line_text());
    text.move_cursor(Direction::down, 1);
}

void CommandTarget::paste() const
{
    // Checked before anything is deleted, so that the selection survives when the clipboard offers
    // no block.
    const auto block = clipboard_block();
    if (!block)
        return;
    delete_selected_stream();
    text.paste_block(*block, settings_group("global").read_bool("insert_lines_after_cursor_line", false));
}
