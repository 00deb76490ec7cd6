// What the user does in a packet display: cursor, selection, search, tips, clipboard and menu.

#include "core/packets/packet_display.h"
#include "core/packets/packet_header.h"
#include "widgets/cursor_keys.h"
#include "widgets/font_size_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolTip>

namespace {

// The widths of the cells on the clipboard, in characters.
constexpr int copied_counter_width = 10;
constexpr int copied_time_width = 12;
constexpr int copied_value_width = 250;

int copied_width(int section)
{
    if (section == ZelPacketHeader::counter_section)
        return copied_counter_width;
    return section == ZelPacketHeader::time_section ? copied_time_width : copied_value_width;
}

} // namespace

void ZelPacketDisplay::set_cursor_pos(Line line)
{
    set_cursor_row(lines_.row_of(line));
}

void ZelPacketDisplay::set_cursor_row(int row)
{
    if (lines_.row_count() == 0)
        return;
    row = std::clamp(row, 0, lines_.row_count() - 1);
    QScrollBar& rows = *verticalScrollBar();
    rows.setValue(std::clamp(rows.value(), row - rows_per_page() + 1, row));
    if (std::exchange(cursor_line_, lines_.line_at(row)) != lines_.line_at(row)) {
        viewport()->update();
        emit cursor_position_changed();
    }
}

void ZelPacketDisplay::toggle_selection_on_cursor_pos()
{
    if (!lines_.is_kept(cursor_line_))
        return;
    lines_.toggle_selection(cursor_line_);
    viewport()->update();
    emit selection_changed();
}

void ZelPacketDisplay::deselect_all()
{
    lines_.deselect_all();
    update_geometrie();
    emit selection_changed();
}

bool ZelPacketDisplay::search(const QString& text, Direction direction)
{
    const int step = int(direction);
    const int outermost_row = direction == Direction::down ? 0 : lines_.row_count() - 1;
    int row = lines_.is_kept(cursor_line_) ? lines_.row_of(cursor_line_) + step : outermost_row;
    for (; row >= 0 && row < lines_.row_count(); row += step) {
        if (line_text(lines_.line_at(row), lines_.line_at(std::max(row - 1, 0))).contains(text, Qt::CaseInsensitive)) {
            set_cursor_row(row);
            return true;
        }
    }
    return false;
}

bool ZelPacketDisplay::handle_key(const QKeyEvent& event)
{
    const int row = lines_.is_kept(cursor_line_) ? lines_.row_of(cursor_line_) : -1;
    const CursorKeyAction action = cursor_key_action(event, row, 0, lines_.row_count() - 1, rows_per_page());
    if (action.toggles_selection && !running_)
        toggle_selection_on_cursor_pos();
    if (action.target)
        set_cursor_row(int(*action.target));
    return action.is_handled();
}

void ZelPacketDisplay::keyPressEvent(QKeyEvent* event)
{
    if (!handle_key(*event))
        QAbstractScrollArea::keyPressEvent(event);
}

void ZelPacketDisplay::mousePressEvent(QMouseEvent* event)
{
    const int row = verticalScrollBar()->value() + event->y() / line_height_;
    if (event->button() != Qt::LeftButton || row >= lines_.row_count())
        return;
    set_cursor_row(row);
    if (!running_ && !event->modifiers().testFlag(Qt::ControlModifier))
        toggle_selection_on_cursor_pos();
}

void ZelPacketDisplay::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    emit show_context_menu(event->globalPos());
}

bool ZelPacketDisplay::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    const auto& request = static_cast<const QHelpEvent&>(*event);
    const QString value = cut_value_at(request.pos());
    // As a paragraph, so that it wraps.
    QToolTip::showText(request.globalPos(), value.isEmpty() ? value : "<p>" + value.toHtmlEscaped() + "</p>", this);
    return true;
}

QString ZelPacketDisplay::cut_value_at(const QPoint& position) const
{
    const int row = verticalScrollBar()->value() + position.y() / line_height_;
    const int section = header_->logicalIndexAt(position.x());
    if (row >= lines_.row_count() || section < ZelPacketHeader::first_packet_section)
        return {};
    const ZelPacket& packet = lines_.packet(lines_.line_at(row));
    const QString shown = cell_text(packet, 0, section, header_->sectionSize(section) / character_width_).trimmed();
    const QString whole = cell_text(packet, 0, section, copied_value_width).trimmed();
    return whole == shown ? QString() : whole;
}

QString ZelPacketDisplay::line_text(Line line, Line previous) const
{
    const uint32_t origin = time_origin(previous);
    const ZelPacket& packet = lines_.packet(line);
    QStringList cells;
    for (int section = 0; section < header_->count(); ++section)
        cells.append(cell_text(packet, origin, section, copied_width(section)));
    return cells.join('\t');
}

void ZelPacketDisplay::copy_to_clipboard(bool selected_only) const
{
    QString text;
    for (Line line = lines_.first_line(); line <= lines_.total_lines(); ++line) {
        if (!selected_only || (lines_.packet(line).flags() & ZelPacket::selected))
            text += line_text(line, std::max(line - 1, lines_.first_line())) + '\n';
    }
    QGuiApplication::clipboard()->setText(text);
}

void ZelPacketDisplay::copy_selected_messages_to_clipboard() const
{
    copy_to_clipboard(true);
}

void ZelPacketDisplay::copy_all_messages_to_clipboard() const
{
    copy_to_clipboard(false);
}

void ZelPacketDisplay::add_menu_entries(QMenu& menu)
{
    add_font_size_menu(menu, font_size(), [this](int points) {
        set_font_size(points);
        emit configuration_changed();
    });
    menu.addSeparator();
    menu.addAction(tr("Copy Selected Messages to Clipboard"), this,
                   &ZelPacketDisplay::copy_selected_messages_to_clipboard);
    menu.addAction(tr("Copy All Messages to Clipboard"), this, &ZelPacketDisplay::copy_all_messages_to_clipboard);
    menu.addAction(tr("Clear Selection"), this, &ZelPacketDisplay::deselect_all);
}
