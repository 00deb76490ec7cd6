// The lines, their elementary edits, the history and the marks. The buffer's other concerns are in the files
// text_buffer_*.cpp.

#include "editor/text/text_buffer.h"

#include "editor/text/characters.h"

#include <algorithm>

namespace {

bool shared_insert_mode = true;

std::string_view without_leading_spaces(std::string_view text)
{
    // For an empty or all-space text find_first_not_of gives npos, which substr would reject by
    // throwing. The min turns it into the size and the result is empty.
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

} // namespace

TvaTextBuffer::TvaTextBuffer(int tab_width)
    : lines_(tab_width >= 1 && tab_width <= default_tab_width ? tab_width : default_tab_width)
{
}

void TvaTextBuffer::report(TextMessage code, const QString& text) const
{
    if (display_)
        display_->message(code, text);
}

std::string_view TvaTextBuffer::line_text(int line) const
{
    return lines_.has_line(line) ? std::string_view(lines_.text(line)) : std::string_view();
}

char TvaTextBuffer::char_at(int column, int line) const
{
    return column >= 1 && column <= line_length(line) ? line_text(line)[column - 1] : ' ';
}

int TvaTextBuffer::indent_column() const
{
    return indentation_of(cursor_line_text()) + 1;
}

bool TvaTextBuffer::insert_mode(InsertModeOp op)
{
    if (op == InsertModeOp::toggle)
        shared_insert_mode = !shared_insert_mode;
    else if (op != InsertModeOp::read)
        shared_insert_mode = op == InsertModeOp::insert;
    // A plain read is passed on too, so typing here brings this display up to date after another
    // buffer has changed the shared mode.
    if (display_)
        display_->set_insert_mode(shared_insert_mode);
    return shared_insert_mode;
}

// The way for every new edit of the text into the history. Applying a record also turns it into
// its own reverse, since undo and redo later run the same call on it, so it has to be applied
// before it is logged.
void TvaTextBuffer::change(UndoRecord record)
{
    lines_.apply(record);
    undo_log_.record(std::move(record));
    modified_ = true;
    invalidate_screen();
}

/// Pads a line that is too short for the new text. The block is not adjusted.
void TvaTextBuffer::replace_text(TextPosition at, int length, std::string_view text)
{
    const int end_column = line_length(at.line) + 1;
    // Cut to the characters that exist: none when `at` lies behind the end. Writing "x" at column
    // 6 of "abc" gives end_column 4, removes nothing and puts two spaces and the "x" at column 4.
    const int removed = std::clamp(end_column - at.column, 0, length);
    // An edit without effect must leave no record and not mark the text as modified.
    if (removed == 0 && text.empty())
        return;
    std::string padded(std::max(at.column - end_column, 0), ' ');
    padded += text;
    change(ReplaceText{{std::min(at.column, end_column), at.line}, removed, std::move(padded)});
}

void TvaTextBuffer::insert_text(TextPosition at, std::string_view text)
{
    replace_text(at, 0, text);
    block_.follow_insertion(at, int(text.size()));
}

void TvaTextBuffer::erase_text(TextPosition at, int count)
{
    // On "abcde", erasing 10 characters from column 4 is cut to 2. Behind the end of the line the
    // count falls to 0 or below, and nothing happens.
    count = std::min(count, line_length(at.line) + 1 - at.column);
    if (count <= 0)
        return;
    replace_text(at, count, {});
    block_.follow_deletion(at, count);
}

void TvaTextBuffer::put_text(TextPosition at, std::string_view text, bool insert)
{
    if (insert)
        insert_text(at, text);
    else
        replace_text(at, int(text.size()), text);
}

void TvaTextBuffer::set_line_text(int line, std::string_view text)
{
    // The comparison keeps unchanged lines out of the history.
    if (text != line_text(line))
        replace_text({1, line}, line_length(line), text);
}

void TvaTextBuffer::trim_line(int line)
{
    const int length = int(without_trailing_spaces(line_text(line), tab_width()).size());
    // replace_text limits the length to what the line still has, and does nothing when there are
    // no trailing spaces.
    replace_text({length + 1, line}, ColumnRange::line_end, {});
}

void TvaTextBuffer::add_lines(int after_line, std::vector<std::string> lines)
{
    if (lines.empty())
        return;
    // The size has to be read before the next statement moves the lines away.
    block_.follow_inserted_lines(after_line, int(lines.size()));
    change(ReplaceLines{after_line + 1, 0, std::move(lines)});
}

void TvaTextBuffer::remove_lines(int first_line, int count)
{
    if (count <= 0)
        return;
    block_.follow_deleted_lines(first_line, count);
    change(ReplaceLines{first_line, count, {}});
    cursor_.line = std::min(cursor_.line, line_count());
    window_.line = std::min(window_.line, cursor_.line);
}

void TvaTextBuffer::commit_edit_line()
{
    if (const auto line = std::exchange(edit_line_, std::nullopt))
        trim_line(*line);
}

void TvaTextBuffer::insert_at_cursor(std::string_view text, bool record_cursor_after)
{
    const bool insert = insert_mode();
    EditState before = edit_state();
    // The state stored for undo gets a shifted cursor: overwriting one character at column 5
    // records column 6. This works only because the group opened here encloses the one in
    // type_at_cursor, whose own state has the unshifted cursor.
    if (record_cursor_after && !insert)
        before.cursor.column += int(text.size());
    undo_log_.begin_group(before);
    type_at_cursor(text, insert);
    end_group();
}

void TvaTextBuffer::type_at_cursor(std::string_view text, bool insert)
{
    if (!can_edit_cursor_line() || text.empty())
        return;
    const UndoGroup group(*this);
    put_text(cursor_, text, insert);
    edit_line_ = cursor_.line;
}

void TvaTextBuffer::delete_at_cursor(int count)
{
    if (!can_edit_cursor_line())
        return;
    const UndoGroup group(*this);
    erase_text(cursor_, count);
}

void TvaTextBuffer::insert_lines(int count, std::string_view text)
{
    if (read_only_ || count <= 0)
        return;
    // The text may be that of the edit line.
    std::vector lines(count, std::string(text));
    commit_edit_line();
    const UndoGroup group(*this);
    add_lines(cursor_.line, std::move(lines));
}

void TvaTextBuffer::delete_lines(int count)
{
    if (!can_edit_cursor_line())
        return;
    commit_edit_line();
    const UndoGroup group(*this);
    remove_lines(cursor_.line, std::min(count, line_count() - cursor_.line + 1));
}

void TvaTextBuffer::split_line()
{
    if (!can_edit_cursor_line())
        return;
    const int indent = indent_column() - 1;
    commit_edit_line();
    const UndoGroup group(*this);
    const std::string text(cursor_line_text());
    if (cursor_.column > int(text.size())) {
        // Nothing stands at or behind the cursor, so the new line is left empty instead of being
        // filled with indentation.
        add_lines(cursor_.line, {std::string()});
    } else if (cursor_.column <= indent + 1) {
        // The line moves down as it is, so that an indentation made of tabs survives.
        add_lines(cursor_.line, {text});
        set_line_text(cursor_.line, {});
    } else {
        // Blanks at the split are dropped, as the indentation takes their place. Splitting "  foo
        // bar" at column 6 gives "  foo" and "  bar". The indentation is counted in columns, so
        // one made of tabs becomes spaces here.
        const auto rest = without_leading_spaces(std::string_view(text).substr(cursor_.column - 1));
        add_lines(cursor_.line, {std::string(indent, ' ').append(rest)});
        replace_text(cursor_, ColumnRange::line_end, {});
        // A split just behind a blank leaves that blank at the end of the upper line, and this
        // removes it.
        trim_line(cursor_.line);
    }
}

void TvaTextBuffer::join_line(bool collapse_blanks)
{
    if (!can_edit_cursor_line() || cursor_.line == line_count())
        return;
    const UndoGroup group(*this);
    std::string next(line_text(cursor_.line + 1));
    // "foo" and "   bar" join to "foo bar". A next line that begins without a space is appended
    // directly, so "foo" and "bar" give "foobar".
    if (collapse_blanks && next.starts_with(' '))
        next = std::string(" ").append(without_leading_spaces(next));
    replace_text({line_length(cursor_.line) + 1, cursor_.line}, 0, next);
    remove_lines(cursor_.line + 1, 1);
    // Marks the joined line as being typed on, so its trailing spaces stay until it is committed.
    edit_line_ = cursor_.line;
}

void TvaTextBuffer::begin_group()
{
    undo_log_.begin_group(edit_state());
}

void TvaTextBuffer::end_group()
{
    undo_log_.end_group(edit_state());
}

bool TvaTextBuffer::undo()
{
    if (!can_undo())
        return false;
    UndoStep& step = *undo_log_.step_back();
    // Backwards, because each record fits only the text that the ones after it started from.
    // Applying them also readies the step for redo, which runs the same records forwards.
    std::for_each(step.records.rbegin(), step.records.rend(), [this](UndoRecord& record) { lines_.apply(record); });
    restore(step.before, step.involves_block());
    return true;
}

bool TvaTextBuffer::redo()
{
    if (!can_redo())
        return false;
    UndoStep& step = *undo_log_.step_forward();
    for (UndoRecord& record : step.records)
        lines_.apply(record);
    restore(step.after, step.involves_block());
    return true;
}

void TvaTextBuffer::restore(const EditState& state, bool with_block)
{
    // Not committed: the records fit only the text exactly as they left it.
    edit_line_.reset();
    // Undoing the first edit of an unmodified text makes it unmodified again.
    modified_ = state.modified;
    clear_search_match();
    // A step that did not involve the block keeps the present one, but it still passes through
    // set_block because the number of lines may have changed.
    set_block(with_block ? state.block : block_);
    set_window(state.window);
    place_cursor(state.cursor);
    invalidate_screen();
}

// Marks and diff colours go straight to the line store and not through `change`, so setting them
// makes no undo step, does not count as a modification and also works while the text is read-only.
void TvaTextBuffer::toggle_bookmark()
{
    if (bookmarks().contains(cursor_.line))
        lines_.bookmarks.remove(cursor_.line);
    else
        lines_.bookmarks.add(cursor_.line);
    invalidate_screen();
}

void TvaTextBuffer::add_bookmark(int line)
{
    if (lines_.has_line(line))
        lines_.bookmarks.add(line);
    invalidate_screen();
}

void TvaTextBuffer::add_diff_anchor(int line)
{
    if (lines_.has_line(line))
        lines_.diff_anchors.add(line);
}

void TvaTextBuffer::set_diff_colour(int count, DiffColour colour)
{
    // A count that reaches beyond the text ends at its last line.
    for (int i = 0; i < count && lines_.has_line(cursor_.line + i); ++i)
        lines_.set_diff_colour(cursor_.line + i, colour);
    invalidate_screen();
}
