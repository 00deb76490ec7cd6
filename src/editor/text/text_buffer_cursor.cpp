// The cursor and the window onto the text.

#include "editor/text/text_buffer.h"

#include <algorithm>

namespace {

/// The start nearest to `start` of a window that shows `position`. A window without a size only moves back.
int start_showing(int position, int start, int size)
{
    return size > 0 ? std::clamp(start, position - size + 1, position) : std::min(start, position);
}

} // namespace

void TvaTextBuffer::set_window(TextPosition position)
{
    position = {std::max(position.column, 1), std::clamp(position.line, 1, line_count())};
    if (position != window_)
        invalidate_screen();
    window_ = position;
}

void TvaTextBuffer::place_cursor(TextPosition position)
{
    cursor_column(std::max(position.column, 1));
    cursor_line(std::max(position.line, 1));
}

void TvaTextBuffer::reveal_cursor()
{
    place_cursor(cursor_);
}

int TvaTextBuffer::cursor_column(int column)
{
    if (column >= 1) {
        cursor_.column = column;
        set_window({start_showing(column, window_.column, columns()), window_.line});
    }
    return cursor_.column;
}

int TvaTextBuffer::cursor_line(int line)
{
    if (line >= 1) {
        if (line != cursor_.line)
            commit_edit_line();
        cursor_.line = std::min(line, line_count());
        set_window({window_.column, start_showing(cursor_.line, window_.line, rows())});
    }
    return cursor_.line;
}

void TvaTextBuffer::move_cursor(Direction direction, int count)
{
    switch (direction) {
    case Direction::left: cursor_column(std::max(cursor_.column - count, 1)); break;
    case Direction::right: cursor_column(cursor_.column + count); break;
    case Direction::up: cursor_line(std::max(cursor_.line - count, 1)); break;
    case Direction::down: cursor_line(cursor_.line + std::min(count, line_count())); break;
    }
}

int TvaTextBuffer::window_column(int column, bool follow)
{
    if (column >= 1) {
        if (follow)
            cursor_.column = std::max(cursor_.column + column - window_.column, 1);
        set_window({column, window_.line});
    }
    return window_.column;
}

int TvaTextBuffer::window_line(int line, bool follow)
{
    if (line >= 1) {
        int distance = std::min(line, line_count()) - window_.line;
        if (follow) {
            commit_edit_line();
            distance = std::min(distance, line_count() - cursor_.line);
            cursor_.line = std::max(cursor_.line + distance, 1);
        }
        set_window({window_.column, window_.line + distance});
    }
    return window_.line;
}

void TvaTextBuffer::scroll_window(Direction direction, int count, bool follow)
{
    switch (direction) {
    case Direction::left: window_column(std::max(window_.column - count, 1), follow); break;
    case Direction::right: window_column(window_.column + count, follow); break;
    case Direction::up: window_line(std::max(window_.line - count, 1), follow); break;
    case Direction::down: window_line(window_.line + std::min(count, line_count()), follow); break;
    }
}

int TvaTextBuffer::window_distance(WindowEdge edge) const
{
    const int column = cursor_.column - window_.column + 1;
    const int row = cursor_.line - window_.line + 1;
    switch (edge) {
    case WindowEdge::left: return column;
    case WindowEdge::right: return columns() - column + 1;
    case WindowEdge::bottom: return rows() - row + 1;
    case WindowEdge::top: break;
    }
    return row;
}

void TvaTextBuffer::save_view()
{
    if (!saved_window_)
        saved_window_ = window_;
}

bool TvaTextBuffer::restore_view()
{
    constexpr WindowEdge edges[] = {WindowEdge::left, WindowEdge::right, WindowEdge::bottom, WindowEdge::top};
    const auto saved = std::exchange(saved_window_, std::nullopt);
    if (!saved || std::ranges::all_of(edges, [this](WindowEdge edge) { return window_distance(edge) >= 1; }))
        return false;
    set_window(*saved);
    // The cursor may have been moved since.
    reveal_cursor();
    return true;
}

bool TvaTextBuffer::centre_vertically()
{
    int distance = 0;
    if (window_distance(WindowEdge::top) == 1)
        distance = -std::min(rows() / 2, cursor_.line - 1);
    else if (window_distance(WindowEdge::bottom) == 1)
        distance = std::min(rows() / 2, line_count() - cursor_.line);
    set_window({window_.column, window_.line + distance});
    return distance != 0;
}

bool TvaTextBuffer::centre_horizontally()
{
    int distance = 0;
    if (window_distance(WindowEdge::left) == 1)
        distance = -std::min(columns() / 2, cursor_.column - 1);
    else if (window_distance(WindowEdge::right) == 1)
        distance = columns() / 2;
    set_window({window_.column + distance, window_.line});
    return distance != 0;
}
