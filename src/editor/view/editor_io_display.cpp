// The widget as the display of its buffer: settings, layout, painting, scrolling and messages.

#include "editor/view/editor_io.h"
#include "editor/view/editor_settings.h"
#include "editor/view/grid_view.h"
#include "editor/view/key_map.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int scroll_bar_size = 16;
// Least end of the horizontal range. A window that already stands further right stretches it, see
// `update_scroll_bars`.
constexpr int scrollable_columns = 500;
constexpr QRect preferred_cells(0, 0, 80, 25);

// A `%1` in the text gives way to the subject passed to `message`. An entry without a duration
// stays for 3000 ms.
struct MessageText {
    TextMessage code;
    const char* text;
    int duration_ms = 3000;
};

// A code without an entry here is not shown to the user; `message` writes it to the debug log
// instead.
constexpr MessageText message_texts[] = {
    {TextMessage::file_not_found, QT_TRANSLATE_NOOP("TvaEditorIO", "File '%1' not found !!!")},
    {TextMessage::write_protected, QT_TRANSLATE_NOOP("TvaEditorIO", "File '%1' is write protected !!!")},
    {TextMessage::no_block, QT_TRANSLATE_NOOP("TvaEditorIO", "No block marked")},
    {TextMessage::loading, QT_TRANSLATE_NOOP("TvaEditorIO", "Loading file '%1'")},
    {TextMessage::saving, QT_TRANSLATE_NOOP("TvaEditorIO", "Saving file '%1'")},
    {TextMessage::searching, QT_TRANSLATE_NOOP("TvaEditorIO", "Searching '%1'..."), 1000},
    {TextMessage::found, QT_TRANSLATE_NOOP("TvaEditorIO", "String '%1' found")},
    {TextMessage::not_found, QT_TRANSLATE_NOOP("TvaEditorIO", "String '%1' not found")},
    {TextMessage::read_error, QT_TRANSLATE_NOOP("TvaEditorIO", "Error loading file '%1' !!!")},
    {TextMessage::not_latin1, QT_TRANSLATE_NOOP("TvaEditorIO", "String '%1' has characters outside Latin-1")},
};

} // namespace

// May run again at any time. The first run creates `view_`, which `lay_out`, `sizeHint` and the
// grid accessors use without a test, so it has to come before them.
void TvaEditorIO::read_configuration()
{
    key_map_ = configured_key_map();
    if (!key_map_)
        key_map_ = key_map_by_name("Classic");

    const PnxConfigGroup& global = settings_group("global");
    wheel_page_percent_ = global.read_int("wheel_mouse_page_percent", 50);
    wheel_line_count_ = global.read_int("wheel_mouse_line_count", 0);
    GridFonts fonts(global.read_string("fontfamily", "Courier New"), global.read_int("fontsize", 10),
                    global.read_int("fontsize_linenumbers", 10));
    // A later run swaps the fonts in the existing view and so keeps its grid and cursor.
    if (view_)
        view_->set_fonts(std::move(fonts));
    else
        view_ = std::make_unique<GridView>(*this, std::move(fonts));
    lay_out();
}

QSize TvaEditorIO::sizeHint() const
{
    // `bottomRight` is the last pixel inside the rectangle, hence the + 1. If the cells end at x =
    // 639, the width is 640 + 16 = 656.
    const QPoint corner = view_->pixels_of(preferred_cells).bottomRight();
    return {corner.x() + 1 + scroll_bar_size, corner.y() + 1 + scroll_bar_size};
}

void TvaEditorIO::resizeEvent(QResizeEvent*)
{
    lay_out();
}

// Places the bars and hairs, fits the grid into what is left, and then draws everything again.
// Whatever changes the room for the cells, such as size, fonts or line numbers, has to end here.
void TvaEditorIO::lay_out()
{
    const QSize space = size() - QSize(scroll_bar_size, scroll_bar_size);
    horizontal_bar_->setGeometry(0, space.height(), space.width(), scroll_bar_size);
    vertical_bar_->setGeometry(space.width(), 0, scroll_bar_size, space.height());
    horizontal_hair_->resize(width(), 1);
    vertical_hair_->resize(1, height());

    // Both values describe the old grid and must be read before `fit` changes it.
    const bool had_grid = rows() > 0;
    const bool cursor_was_in_sight = view_->grid().area().contains(view_->cursor().topLeft());
    if (view_->fit(space) && buffer_) {
        // A window the user has scrolled away from the cursor stays put when the size changes. The
        // cursor is brought into sight only if it was there before or if there were no rows yet.
        if (cursor_was_in_sight || !had_grid)
            buffer_->reveal_cursor();
        if (!had_grid)
            buffer_->centre_vertically();
    }
    horizontal_bar_->setPageStep(columns());
    vertical_bar_->setPageStep(rows());
    redraw();
}

void TvaEditorIO::redraw()
{
    // Draws the buffer into the grid first; `update` merely schedules the painting, which then
    // finds the new cells.
    if (buffer_) {
        buffer_->invalidate_screen();
        buffer_->draw();
    }
    update();
    update_scroll_bars();
}

void TvaEditorIO::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (buffer_)
        view_->paint(painter, event->region());
    else
        painter.fillRect(event->rect(), Qt::gray);
    // Scroll bars may be translucent, and leave a corner between them.
    painter.fillRect(width() - scroll_bar_size, 0, scroll_bar_size, height(), palette().window());
    painter.fillRect(horizontal_bar_->geometry(), palette().window());
}

void TvaEditorIO::timerEvent(QTimerEvent* event)
{
    // With the focus each tick flips the cursor. Without it the cursor is shown steadily, and
    // without a text it is hidden.
    if (event->timerId() == blink_timer_.timerId())
        view_->set_cursor_shown(buffer_ && !(hasFocus() && view_->cursor_shown()));
    else
        QWidget::timerEvent(event);
}

void TvaEditorIO::update_scroll_bars()
{
    // `setRange` and `setValue` can both emit a changed value. While the flag is up `hscroll_set`
    // and `vscroll_set` ignore it, so that bringing the bars up to date does not scroll the text
    // in turn.
    const QScopedValueRollback setting(setting_scroll_bars_, true);
    const int first_column = buffer_ ? buffer_->window_column() : 1;
    // The range is set before the value, because a scroll bar clamps its value to the range. At
    // window column 620 the range ends at 620, at column 30 it ends at 500.
    horizontal_bar_->setRange(1, buffer_ ? std::max(scrollable_columns, first_column) : 1);
    horizontal_bar_->setValue(first_column);
    vertical_bar_->setRange(1, buffer_ ? buffer_->line_count() : 1);
    vertical_bar_->setValue(buffer_ ? buffer_->window_line() : 1);
}

void TvaEditorIO::hscroll_set(int column)
{
    if (buffer_ && !setting_scroll_bars_)
        scroll_to({column, buffer_->window_line()});
}

void TvaEditorIO::vscroll_set(int line)
{
    if (buffer_ && !setting_scroll_bars_)
        scroll_to({buffer_->window_column(), line});
}

/// The cursor stays where it is in the text; the next command brings it back into sight.
void TvaEditorIO::scroll_to(TextPosition window)
{
    // A column has no upper limit, while a line is held between 1 and the line count. Callers such
    // as `wheelEvent` rely on this and pass positions beyond either end.
    window = {std::max(window.column, 1), std::clamp(window.line, 1, buffer_->line_count())};
    // Without a real move no view is saved and nothing is drawn, for instance when the wheel turns
    // on at the top of the text.
    if (window == TextPosition{buffer_->window_column(), buffer_->window_line()})
        return;
    // Has to come before the window moves, or the new view would be saved in place of the old one.
    buffer_->save_view();
    buffer_->window_column(window.column, false);
    buffer_->window_line(window.line, false);
    redraw();
}

bool TvaEditorIO::display_line_numbers() const
{
    return view_->line_numbers();
}

bool TvaEditorIO::display_crosshair() const
{
    // `isHidden` tells the setting itself. `isVisible` would also be false while the editor as a
    // whole is not on screen.
    return !horizontal_hair_->isHidden();
}

void TvaEditorIO::set_display_tabs(bool enabled)
{
    display_tabs_ = enabled;
    redraw();
}

void TvaEditorIO::set_display_line_numbers(bool enabled)
{
    // A new layout rather than a mere redraw, so that the cells are fitted again beside the line
    // numbers.
    view_->set_line_numbers(enabled);
    lay_out();
}

void TvaEditorIO::set_display_crosshair(bool enabled)
{
    horizontal_hair_->setVisible(enabled);
    vertical_hair_->setVisible(enabled);
}

void TvaEditorIO::set_display_shaded_lines(bool enabled)
{
    // Kept here as well as in the buffer, so the setting can be made and read without a text.
    shaded_lines_ = enabled;
    if (buffer_)
        buffer_->set_shaded_lines(enabled);
    redraw();
}

void TvaEditorIO::set_cursor_length(int length)
{
    // Lengths below 1 are ignored. There is no upper limit here; `cursor_moved` cuts the drawn
    // cursor off at the last line.
    if (length < 1)
        return;
    cursor_length_ = length;
    if (buffer_)
        buffer_->draw();
}

int TvaEditorIO::columns() const
{
    return view_->grid().columns();
}

int TvaEditorIO::rows() const
{
    return view_->grid().rows();
}

void TvaEditorIO::put_cell(int column, int row, char character, CellStyle style, bool shaded)
{
    view_->grid().put_cell(column, row, {character, style, shaded});
}

void TvaEditorIO::set_row_line_number(int row, int number)
{
    view_->grid().set_line_number(row, number);
}

void TvaEditorIO::set_row_bookmark(int row, bool bookmark)
{
    view_->grid().set_bookmark(row, bookmark);
}

void TvaEditorIO::set_row_diff_colour(int row, DiffColour colour)
{
    view_->grid().set_diff_colour(row, colour);
}

void TvaEditorIO::set_insert_mode(bool insert)
{
    view_->set_insert_mode(insert);
}

void TvaEditorIO::cursor_moved(int column, int row)
{
    view_->set_cursor({column - 1, row - 1, 1, std::min(cursor_length_, line_count() - cursor_line() + 1)});

    // The hairs cross at the lower left corner of the cursor's cell.
    constexpr int out_of_sight = -1;
    // `bottom` is the last pixel of the cell, so + 1 puts the hair just beneath it. A hair is one
    // pixel thick, and at -1 it lies wholly outside the widget.
    const QRect cell = view_->pixels_of({column - 1, row - 1, 1, 1});
    horizontal_hair_->move(view_->pixels_of(view_->grid().area()).left(),
                           row >= 1 && row <= rows() ? cell.bottom() + 1 : out_of_sight);
    vertical_hair_->move(column >= 1 && column <= columns() ? cell.left() : out_of_sight, 0);
}

void TvaEditorIO::message(TextMessage code, const QString& text)
{
    const QString subject = text.isEmpty() ? "???" : text;
    const auto* found = std::ranges::find(message_texts, code, &MessageText::code);
    if (found == std::end(message_texts))
        pnx_debug("TvaEditorIO::message (%d, \"%s\")\n", int(code), qPrintable(subject));
    else
        emit message_display(tr(found->text).replace("%1", subject), found->duration_ms);
}
