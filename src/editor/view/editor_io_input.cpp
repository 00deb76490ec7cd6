// Keys, mouse, wheel and focus.

#include "editor/view/editor_io.h"
#include "editor/view/grid_view.h"
#include "editor/view/key_map.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

/// Types those characters that Latin-1 has and that are no control codes. True when one was typed.
bool type_characters(TvaEditorIO& editor, const QString& characters)
{
    // True if at least one character was handled; a refused one does not stop those after it.
    bool typed = false;
    for (const QChar character : characters) {
        // `toLatin1` gives 0 for what Latin-1 lacks. Of "aé€" the first two are typed and the euro
        // sign is skipped.
        const char latin1 = character.toLatin1();
        if (latin1 != 0 && character.category() != QChar::Other_Control)
            typed |= editor.execute_command({&latin1, 1});
    }
    return typed;
}

} // namespace

bool TvaEditorIO::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key_event = static_cast<QKeyEvent*>(event);
        // These would otherwise move the focus.
        if (key_event->key() == Qt::Key_Tab || key_event->key() == Qt::Key_Backtab) {
            // Called directly, because `QWidget::event` would take Tab and Backtab for moving the
            // focus before `keyPressEvent` saw them.
            keyPressEvent(key_event);
            return true;
        }
    } else if (event->type() == QEvent::InputMethod) {
        // What is composed with dead keys arrives this way.
        type_characters(*this, static_cast<QInputMethodEvent*>(event)->commitString());
        return true;
    }
    return QWidget::event(event);
}

void TvaEditorIO::keyPressEvent(QKeyEvent* event)
{
    // A key that is not handled stays unaccepted, and Qt passes it on to the parent widget.
    event->setAccepted(execute_key(*event));
}

bool TvaEditorIO::execute_key(const QKeyEvent& event)
{
    // Left to the parent, for example to close a dialog. A binding for Escape in the key map
    // therefore has no effect.
    if (event.key() == Qt::Key_Escape)
        return false;
    // A bound key does not fall back to typing its character, even if the command reports failure.
    if (const auto command = key_map_->command_for_key(event.key(), event.modifiers()))
        return execute_command(*command);
    return type_characters(*this, event.text());
}

// Needs a text. Cells count from 0: window column 3 and cell 4 give column 7. The result may lie
// outside the text, so callers limit or check it.
TextPosition TvaEditorIO::position_at(const QPoint& point) const
{
    const QPoint cell = view_->cell_at(point);
    return {buffer_->window_column() + cell.x(), buffer_->window_line() + cell.y()};
}

void TvaEditorIO::mousePressEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    if (!buffer_ || (!left && event->button() != Qt::RightButton))
        return;
    buffer_->end_selection();
    if (left && !persistent_selection_)
        buffer_->unmark_block();
    // A click that comes before the focus leaves the cursor where it was.
    if (hasFocus()) {
        const TextPosition position = position_at(event->pos());
        // A click left of the first cell counts as one on the first visible column. A drag is
        // limited to column 1 instead, and so can reach text left of the window.
        buffer_->cursor_column(std::max(position.column, buffer_->window_column()));
        buffer_->cursor_line(position.line);
    }
    // Makes the next mouse move begin a new selection instead of extending the last one.
    drag_started_ = false;
    refresh();
    if (!left)
        emit right_button_clicked(event->x(), event->y());
}

void TvaEditorIO::mouseMoveEvent(QMouseEvent* event)
{
    // `cursor_line` answers -1 without a text, so this also keeps the code below from using a null
    // buffer.
    if (!(event->buttons() & Qt::LeftButton) || cursor_line() < TvaTextBuffer::first_text_line)
        return;
    // Only the first move after a press begins the selection, so a plain click marks nothing.
    if (!std::exchange(drag_started_, true)) {
        buffer_->clear_search_match();
        // Control reverses the configured kind of selection: with stream selection off it gives a
        // stream, with it on a block.
        buffer_->begin_selection(stream_selection_ != event->modifiers().testFlag(Qt::ControlModifier), false);
    }
    const TextPosition position = position_at(event->pos());
    buffer_->cursor_column(std::max(position.column, 1));
    buffer_->cursor_line(std::max(position.line, TvaTextBuffer::first_text_line));
    // Follows the cursor, and so has to come after both moves.
    buffer_->extend_block();
    refresh();
}

void TvaEditorIO::mouseReleaseEvent(QMouseEvent*)
{
    if (buffer_)
        buffer_->end_selection();
}

void TvaEditorIO::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!buffer_ || event->button() != Qt::LeftButton)
        return;
    const int line = position_at(event->pos()).line;
    if (line < TvaTextBuffer::first_text_line || line > line_count())
        return;
    // The first click left the cursor alone if it came before the focus.
    set_cursor_line(line);
    emit double_click_on_cursor_line(line - 1, cursor_line_text());
}

void TvaEditorIO::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!buffer_)
        return;
    // Fine wheels send fractions of a notch, which is 120. Three turns of 50 add up to 150: one
    // notch, with 30 kept for the next event. Turning back works alike, as division and remainder
    // both keep the sign.
    wheel_angle_ += event->angleDelta().y();
    const int notches = wheel_angle_ / QWheelEvent::DefaultDeltasPerStep;
    wheel_angle_ %= QWheelEvent::DefaultDeltasPerStep;

    // With 40 rows, 50 percent and a line count of 0, a notch moves 40 * 50 / 100 + 0 = 20 lines.
    // Turning the wheel away from the user is positive and is subtracted below, which scrolls up.
    const auto distance = [&](int page) { return notches * (page * wheel_page_percent_ / 100 + wheel_line_count_); };
    TextPosition window{buffer_->window_column(), buffer_->window_line()};
    if (event->modifiers() & Qt::ControlModifier)
        window.column -= distance(columns());
    else
        window.line -= distance(rows());
    scroll_to(window);
}

void TvaEditorIO::focusInEvent(QFocusEvent*)
{
    emit window_activated(this);
    if (!buffer_)
        return;
    // Sent on every focus change, even with unchanged values, as listeners may still show those of
    // another editor. Lines are told without the Begin-of-File line.
    emit cursor_y_pos_changed(cursor_line() - 1);
    emit cursor_x_pos_changed(cursor_column());
    emit line_count_changed(line_count() - 1);
    // The insert mode is shared, and may have been switched in another text.
    update_status();
    // A box must not open while the focus is changing hands.
    if (check_file_on_focus_)
        QMetaObject::invokeMethod(this, &TvaEditorIO::check_file_on_disk, Qt::QueuedConnection);
}
