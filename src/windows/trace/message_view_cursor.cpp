// The message list's cursor, selection and search.

#include "widgets/cursor_keys.h"
#include "windows/trace/message_view.h"
#include "windows/trace/trace_message_store.h"

#include <QKeyEvent>
#include <QScrollBar>

void ZelMessageView::set_cursor_pos(int64_t number)
{
    // With no rows there is no valid range to clamp to, and the cursor stays as it is.
    if (rows_.count() == 0)
        return;
    number = std::clamp(number, rows_.first(), rows_.last());

    const int index = int(number - rows_.first());
    // Scrolls only as far as needed. For index 25 and 10 rows per page the bar must lie between 16
    // and 25: from 3 it goes to 16, from 40 to 25, and from 20 it does not move.
    verticalScrollBar()->setValue(std::clamp(verticalScrollBar()->value(), index - rows_per_page() + 1, index));
    // The signal is sent only for a real move, but the scrolling above also brings back an unmoved
    // cursor that was out of sight.
    if (std::exchange(cursor_, number) != number) {
        viewport()->update();
        emit cursor_position_changed();
    }
}

std::optional<CanFrame> ZelMessageView::current_message() const
{
    // A stopped scroll list uses the cursor alone and gives nothing without one. An empty list
    // gives nothing in either mode, since the final check fails.
    int64_t number = cursor_;
    if (rows_.is_scroll_mode() && online_)
        number = rows_.last();
    else if (!rows_.is_scroll_mode() && !rows_.contains(number))
        number = rows_.first();
    return rows_.contains(number) ? std::optional(rows_.at(number).frame) : std::nullopt;
}

void ZelMessageView::search(const QString& text, bool upward)
{
    const int step = upward ? -1 : 1;
    const int64_t end_row = upward ? rows_.last() : rows_.first();
    const TraceFormatter texts = formatter();
    QString scratch;
    // Begins beside the cursor row, so repeating a search finds the next match. Without a cursor
    // it begins at the last row when going up and at the first when going down. It does not wrap
    // around, and without a match the cursor stays.
    for (int64_t number = rows_.contains(cursor_) ? cursor_ + step : end_row; rows_.contains(number); number += step) {
        if (texts.matches(rows_.at(number), text, scratch)) {
            set_cursor_pos(number);
            return;
        }
    }
}

bool ZelMessageView::handle_key(const QKeyEvent& event)
{
    const CursorKeyAction action = cursor_key_action(event, cursor_, rows_.first(), rows_.last(), rows_per_page());
    // The toggle comes before the move, so it applies to the row that the cursor is leaving.
    if (action.toggles_selection)
        toggle_selection_on_cursor_pos();
    if (action.target)
        set_cursor_pos(*action.target);
    return action.is_handled();
}

void ZelMessageView::keyPressEvent(QKeyEvent* event)
{
    // Keys without a meaning here go on to the base class.
    if (!handle_key(*event))
        QAbstractScrollArea::keyPressEvent(event);
}

void ZelMessageView::mousePressEvent(QMouseEvent* event)
{
    const int64_t number = row_at(event->y());
    if (!rows_.contains(number) || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return;
    // A right click, or a left click with Ctrl, moves the cursor without changing the selection.
    set_cursor_pos(number);
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ControlModifier))
        toggle_selection_on_cursor_pos();
}

void ZelMessageView::contextMenuEvent(QContextMenuEvent* event)
{
    emit show_context_menu(event->globalPos());
}

void ZelMessageView::toggle_selection_on_cursor_pos()
{
    if (online_)
        return;
    rows_.toggle_selection(cursor_);
    viewport()->update();
    emit selection_changed();
}

void ZelMessageView::deselect_all()
{
    rows_.deselect_all();
    viewport()->update();
    emit selection_changed();
}

void ZelMessageView::add_selected_identifiers_to_filter()
{
    // Copies of both lists let the end of the method report one change at most, and none if the
    // filters come out as they were.
    const std::pair former(std_ids_, ext_ids_);
    for (const CanFrame& frame : rows_.selected_frames()) {
        store().block_identifier(frame);
        CanIdFilterList& list = frame.is_extended() ? ext_ids_ : std_ids_;
        // A pass list blocks an identifier by no longer holding it, the other kind by holding it.
        // The lookup prevents double entries when several selected frames share an identifier.
        if (list.filter_type() == CanIdFilterType::pass)
            list.remove_id(frame.id);
        else if (!list.find(frame.id))
            list.add_id(frame.id);
        // While online the lists are edited but not switched on.
        if (!online_)
            list.set_active(true);
    }
    if (std::pair(std_ids_, ext_ids_) != former)
        emit filters_changed();
}
