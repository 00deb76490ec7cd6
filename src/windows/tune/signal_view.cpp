/*
 * Draws the signals as rows of equal height and turns keys, clicks and tool bar calls into changes
 * of cursor, selection and values. `row_rect` and `row_at` convert between rows and viewport
 * positions for painting, clicking and scrolling alike. A change of the list or the cursor ends in
 * `refresh`, which offers the current value to an edit field through signals. The text typed there
 * comes back through `value_changed` and waits in its entry until `update_outputs` commits it.
 */
#include "windows/tune/signal_view.h"

#include "core/data_window/data_window.h"
#include "core/data_window/tool_bar.h"
#include "widgets/prompts.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int top_margin = 1;
constexpr int text_margin = 2;
constexpr int name_value_gap = 10;
constexpr int icon_size = 16;
// Bounds the work of `shortened_to_fit`, which measures the text again after each character it
// drops.
constexpr int longest_name = 100;

struct DisplayFormat {
    const char* text;
    int base;
};

// The texts are only marked for translation here; `contextMenuEvent` translates them when it
// builds the menu. Their context must be the class name, or `tr` would not find them.
constexpr DisplayFormat display_formats[] = {
    {QT_TRANSLATE_NOOP("ZelSignalView", "Dec"), 10},
    {QT_TRANSLATE_NOOP("ZelSignalView", "Hex"), 16},
    {QT_TRANSLATE_NOOP("ZelSignalView", "Bin"), 2},
};

QString shortened_to_fit(QString text, const QFontMetrics& metrics, int width)
{
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > width)
        text.chop(1);
    return text;
}

} // namespace

ZelSignalView::ZelSignalView(ZelDataWindow* window)
    : QAbstractScrollArea(window), window_(window), unavailable_icon_(ZelToolBar::icon("tune_unavailable"))
{
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A changed list also alters the scroll range and the configuration, while a moved cursor
    // needs just the refresh.
    connect(&signal_list_, &ZelSignalDisplayList::signal_list_changed, this, &ZelSignalView::signal_list_changed);
    connect(&signal_list_, &ZelSignalDisplayList::cursor_changed, this, &ZelSignalView::refresh);
}

int ZelSignalView::row_height() const
{
    return fontMetrics().descent() + fontMetrics().height() + 2 * text_margin;
}

// With rows 24 pixels high and the view scrolled by 30, row 3 starts at 1 + 72 - 30 = 43. Rows
// scrolled out at the top have a negative position.
QRect ZelSignalView::row_rect(int row) const
{
    return {0, top_margin + row * row_height() - verticalScrollBar()->value(), viewport()->width(), row_height()};
}

// The inverse of `row_rect`: in the same example row 0 starts at -29, so y = 50 gives 79 / 24 = 3.
// The division rounds toward zero, which counts the margin above row 0 as part of it. Below the
// last row the result runs past the list, so a caller has to bound or check it.
int ZelSignalView::row_at(int y) const
{
    return (y - row_rect(0).top()) / row_height();
}

void ZelSignalView::update_scroll_range()
{
    QScrollBar& bar = *verticalScrollBar();
    // Twenty rows of 24 pixels in a viewport of 300 give 1 + 480 - 300 = 181. A list that fits
    // gives 0, and nothing scrolls.
    bar.setRange(0, std::max(0, top_margin + signal_list_.count() * row_height() - viewport()->height()));
    bar.setPageStep(viewport()->height());
    bar.setSingleStep(row_height());
}

void ZelSignalView::resizeEvent(QResizeEvent* /*event*/)
{
    update_scroll_range();
}

void ZelSignalView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // For an empty list this is -1, and the loop paints nothing.
    const int last = std::min(row_at(event->rect().bottom()), signal_list_.count() - 1);
    for (int row = row_at(event->rect().top()); row <= last; ++row)
        paint_row(painter, *signal_list_.entry(row), row_rect(row));
}

void ZelSignalView::paint_row(QPainter& painter, const ZelTuneEntry& entry, const QRect& area) const
{
    if (entry.is_selected())
        painter.fillRect(area.adjusted(1, 1, -1, -1), palette().highlight());
    // An entry without a signal keeps its row and may show the cursor, but has no texts.
    if (entry.signal())
        paint_texts(painter, entry, area);
    if (entry.is_current()) {
        painter.setPen(QPen(palette().text(), 0, Qt::DotLine));
        // An outline reaches one pixel beyond the rectangle's size at the right and bottom, hence
        // the smaller area.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
}

void ZelSignalView::paint_texts(QPainter& painter, const ZelTuneEntry& entry, const QRect& area) const
{
    const QFontMetrics metrics = fontMetrics();
    const QString value = entry.is_defined() ? entry.value_text() : QString();
    const int value_width = metrics.horizontalAdvance(value);
    const int icon_width = entry.is_defined() ? 0 : icon_size + text_margin;
    // In a row 200 pixels wide, a defined value of 40 leaves 150 for the name. Without a value the
    // icon takes its room at the left instead. The result may be negative in a narrow window, and
    // the name then shrinks to nothing.
    const int name_width = area.width() - icon_width - value_width - name_value_gap;
    const int baseline = area.top() + area.height() - metrics.descent() - text_margin;

    painter.setPen(palette().color(entry.is_selected() ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(icon_width + text_margin, baseline,
                     shortened_to_fit(entry.signal_name().left(longest_name), metrics, name_width));
    // Red marks a pending edit and takes precedence over the colour of a selected row. The name
    // has been drawn before, so it keeps its own colour.
    if (entry.is_edited())
        painter.setPen(Qt::red);
    painter.drawText(area.width() - value_width - text_margin, baseline, value);
    if (!entry.is_defined())
        unavailable_icon_.paint(&painter, text_margin, area.top(), icon_size, area.height());
}

bool ZelSignalView::is_modified() const
{
    for (int row = 0; row < signal_list_.count(); ++row) {
        if (signal_list_.entry(row)->awaits_commit())
            return true;
    }
    return false;
}

void ZelSignalView::update_inputs()
{
    for (int row = 0; row < signal_list_.count(); ++row) {
        if (signal_list_.entry(row)->show_latest_value())
            viewport()->update(row_rect(row));
    }
}

void ZelSignalView::update_outputs()
{
    for (int row = 0; row < signal_list_.count(); ++row)
        signal_list_.entry(row)->commit();
    viewport()->update();
    // Comes after the commits, since a receiver asks `is_modified`, which looks at the entries.
    emit values_changed();
}

void ZelSignalView::value_changed(const QString& text)
{
    if (ZelTuneEntry* entry = signal_list_.current_entry()) {
        entry->edit(text);
        // Repaints without `refresh`, which would send a text back into the field while the user
        // is typing. `step_value` does need it, to show the stepped value there.
        viewport()->update();
        emit values_changed();
    }
}

void ZelSignalView::step_value(int distance)
{
    if (ZelTuneEntry* entry = signal_list_.current_entry()) {
        entry->step(distance);
        refresh();
    }
}

void ZelSignalView::signal_list_changed()
{
    update_scroll_range();
    refresh();
    emit configuration_changed();
}

void ZelSignalView::refresh()
{
    ZelTuneEntry* entry = signal_list_.current_entry();
    // Without an editable current entry, the field is disabled and emptied.
    const bool editable = entry && entry->is_editable();
    emit edit_allowed(editable);
    emit edit_value(editable ? entry->begin_edit() : QString());
    emit values_changed();
    viewport()->update();
}

bool ZelSignalView::handle_key(int key)
{
    switch (key) {
    case Qt::Key_Up: move_cursor(-1); return true;
    case Qt::Key_Down: move_cursor(1); return true;
    case Qt::Key_Space: toggle_current_selection(); return true;
    default: return false;
    }
}

void ZelSignalView::keyPressEvent(QKeyEvent* event)
{
    if (!handle_key(event->key()))
        QAbstractScrollArea::keyPressEvent(event);
}

void ZelSignalView::move_cursor(int distance)
{
    // Without a cursor, Down starts at the first row and Up at the last. At either end of the list
    // the cursor stays where it is.
    const int first_row = distance > 0 ? 0 : signal_list_.count() - 1;
    const int row = signal_list_.current() ? signal_list_.index_of(signal_list_.current()) + distance : first_row;
    if (!signal_list_.at(row))
        return;
    signal_list_.set_cursor(signal_list_.at(row));

    const QRect area = row_rect(row);
    // Scrolls just as far as needed. A row from 289 to 312 in a viewport of 300 has 13 pixels
    // hidden; one that is cut off at the top gives a negative distance.
    const int hidden = area.top() < 0 ? area.top() : std::max(0, area.bottom() + 1 - viewport()->height());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + hidden);
}

void ZelSignalView::toggle_current_selection()
{
    ZelSignalDisplayEntry* entry = signal_list_.current();
    if (entry && entry->signal())
        entry->set_selected(!entry->is_selected());
    viewport()->update();
}

void ZelSignalView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    signal_list_.set_cursor(signal_list_.at(row_at(event->y())));
    // A right click moves the cursor but leaves the selection alone, so the context menu can act
    // on several rows.
    if (event->button() != Qt::LeftButton)
        return;
    // A plain click clears the selection first, so the toggle below selects the clicked row even
    // if it was selected before. With Ctrl, the other rows keep their state.
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        for (ZelSignalDisplayEntry* entry : signal_list_)
            entry->set_selected(false);
    }
    toggle_current_selection();
}

void ZelSignalView::contextMenuEvent(QContextMenuEvent* event)
{
    // The signals and settings may be changed only while the window is not running; the display
    // format may be changed at any time.
    const bool offline = !window_->is_running();
    QMenu menu;
    menu.addAction(tr("Properties"), window_, &ZelDataWindow::open_properties_dialog)->setEnabled(offline);
    window_->add_workspace_action(menu);
    menu.addAction(tr("Insert Signals"), window_, &ZelDataWindow::open_signal_dialog)->setEnabled(offline);
    menu.addAction(tr("Delete Signals"), &signal_list_, &ZelSignalDisplayList::remove_selected)->setEnabled(offline);
    menu.addAction(tr("Log to File Settings"), window_, &ZelDataWindow::open_log_to_file_dialog)->setEnabled(offline);

    QMenu* formats = menu.addMenu(tr("Display Format"));
    for (const DisplayFormat& format : display_formats)
        formats->addAction(tr(format.text), this, [this, format] { set_display_base(format.base); });
    user_prompts().run_menu(menu, event->globalPos());
}

void ZelSignalView::set_display_base(int base)
{
    // A selection takes precedence: the current row changes only if it belongs to the selection,
    // or if nothing is selected.
    const bool has_selection = std::ranges::any_of(signal_list_, &ZelSignalDisplayEntry::is_selected);
    for (int row = 0; row < signal_list_.count(); ++row) {
        ZelTuneEntry& entry = *signal_list_.entry(row);
        if (has_selection ? entry.is_selected() : entry.is_current())
            entry.set_base(base);
    }
    viewport()->update();
    emit configuration_changed();
}
