// Selecting, moving and resizing with the mouse.

#include "windows/panel/canvas.h"
#include "windows/panel/context_menu.h"
#include "windows/panel/editor.h"
#include "windows/panel/panel.h"
#include "windows/panel/panel_item.h"

#include <QMouseEvent>

namespace {

/// How far into an item the mouse resizes it instead of moving it.
constexpr int handle_width = 5;

constexpr Qt::Edges sides = Qt::LeftEdge | Qt::RightEdge;
constexpr Qt::Edges top_and_bottom = Qt::TopEdge | Qt::BottomEdge;

int handle_for(int length)
{
    return std::max(length < 2 * handle_width ? length / 4 : handle_width, 1);
}

Qt::Edges edges_at(const QWidget& widget, QPoint screen_position)
{
    const QPoint position = widget.mapFromGlobal(screen_position);
    const int horizontal = handle_for(widget.width());
    const int vertical = handle_for(widget.height());
    Qt::Edges edges;
    edges.setFlag(Qt::LeftEdge, position.x() < horizontal);
    edges.setFlag(Qt::RightEdge, widget.width() - position.x() < horizontal);
    edges.setFlag(Qt::TopEdge, position.y() < vertical);
    edges.setFlag(Qt::BottomEdge, widget.height() - position.y() < vertical);
    return edges;
}

Qt::CursorShape cursor_for(Qt::Edges edges)
{
    if (!edges)
        return Qt::SizeAllCursor;
    if (!(edges & top_and_bottom))
        return Qt::SizeHorCursor;
    if (!(edges & sides))
        return Qt::SizeVerCursor;
    return edges.testFlag(Qt::LeftEdge) == edges.testFlag(Qt::TopEdge) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

/// Moves edges of the rectangle as far as leaves it a pixel, and answers how far that was.
QPoint move_edges(QRect& rect, Qt::Edges edges, QPoint distance)
{
    if (edges & Qt::LeftEdge) {
        distance.setX(std::min(distance.x(), rect.width() - 1));
        rect.adjust(distance.x(), 0, 0, 0);
    } else if (edges & Qt::RightEdge) {
        distance.setX(std::max(distance.x(), 1 - rect.width()));
        rect.adjust(0, 0, distance.x(), 0);
    }
    if (edges & Qt::TopEdge) {
        distance.setY(std::min(distance.y(), rect.height() - 1));
        rect.adjust(0, distance.y(), 0, 0);
    } else if (edges & Qt::BottomEdge) {
        distance.setY(std::max(distance.y(), 1 - rect.height()));
        rect.adjust(0, 0, 0, distance.y());
    }
    return distance;
}

bool is_mouse_event(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

bool concerns_editing(QEvent::Type type)
{
    return is_mouse_event(type) || type == QEvent::ContextMenu || type == QEvent::Leave || type == QEvent::FocusIn;
}

} // namespace

bool ZelPanelEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (!concerns_editing(event->type()) || !panel_.is_editable())
        return false;
    if (ZelPanelItem* item = item_of(static_cast<QWidget*>(watched)))
        return item_event(*item, *event);
    if (!is_mouse_event(event->type()))
        return false;
    canvas_mouse_event(static_cast<QMouseEvent&>(*event));
    return true;
}

ZelPanelItem* ZelPanelEditor::item_of(const QWidget* widget) const
{
    while (widget && widget->parentWidget() != &panel_.canvas())
        widget = widget->parentWidget();
    const auto found = std::ranges::find(panel_.items(), widget, &ZelPanelItem::widget);
    return found == panel_.items().end() ? nullptr : found->get();
}

void ZelPanelEditor::canvas_mouse_event(const QMouseEvent& event)
{
    ZelPanelWindow& canvas = panel_.canvas();
    const bool is_left = event.button() == Qt::LeftButton;
    const QPoint position = snap_to_grid(event.pos());

    if (event.type() == QEvent::MouseMove) {
        if (const auto& origin = rubber_band_origin_) {
            canvas.set_rubber_band({std::min(origin->x(), position.x()), std::min(origin->y(), position.y()),
                                    std::abs(position.x() - origin->x()), std::abs(position.y() - origin->y())});
        }
    } else if (event.type() != QEvent::MouseButtonRelease) {
        set_selected_item(nullptr, false);
        if (is_left)
            rubber_band_origin_ = position;
    } else if (is_left && rubber_band_origin_) {
        rubber_band_origin_.reset();
        select_within(canvas.rubber_band());
        canvas.set_rubber_band({});
    }
}

void ZelPanelEditor::select_within(const QRect& band)
{
    for (const auto& item : panel_.items()) {
        if (band.contains(item->widget()->geometry(), true))
            set_selected_item(item.get(), true);
    }
}

bool ZelPanelEditor::item_event(ZelPanelItem& item, QEvent& event)
{
    // The menu may delete the widget; Qt leaves it alone afterwards only if the event is accepted.
    event.accept();
    switch (event.type()) {
    case QEvent::ContextMenu:
        run_panel_context_menu(panel_, static_cast<QContextMenuEvent&>(event).globalPos());
        return true;
    case QEvent::Leave: restore_cursors(); return false;
    case QEvent::FocusIn:
        // An editor with the focus would take the Delete key for itself.
        panel_.canvas().setFocus();
        return true;
    case QEvent::MouseButtonDblClick: panel_.show_property_dialog_for_selected_item(); return true;
    case QEvent::MouseButtonPress: item_pressed(item, static_cast<QMouseEvent&>(event)); return true;
    case QEvent::MouseMove: item_mouse_moved(item, static_cast<QMouseEvent&>(event)); return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent&>(event).button() == Qt::LeftButton)
            drag_.reset();
        return true;
    default: return false;
    }
}

void ZelPanelEditor::item_pressed(ZelPanelItem& item, const QMouseEvent& event)
{
    panel_.canvas().setFocus();
    if (event.button() != Qt::LeftButton)
        return;
    if (!is_item_selected(&item))
        set_selected_item(&item, event.modifiers().testFlag(Qt::ControlModifier));
    update_edit_cursor(item, event.globalPos());
    drag_ = Drag{&item, edges_at(*item.widget(), event.globalPos()), snap_to_grid(event.globalPos())};
}

void ZelPanelEditor::item_mouse_moved(ZelPanelItem& item, const QMouseEvent& event)
{
    if (!event.buttons().testFlag(Qt::LeftButton))
        drag_.reset();
    if (drag_)
        drag_to(snap_to_grid(event.globalPos()));
    else
        update_edit_cursor(item, event.globalPos());
}

void ZelPanelEditor::drag_to(QPoint position)
{
    const QPoint distance = position - drag_->reference;
    if (distance.isNull())
        return;
    if (!drag_->edges) {
        drag_->reference = position;
        change_selected_widgets([&](QWidget& widget) { widget.move(widget.pos() + distance); });
        return;
    }

    QWidget& widget = *drag_->item->widget();
    QRect geometry = widget.geometry();
    drag_->reference += move_edges(geometry, drag_->edges, distance);
    if (geometry == widget.geometry())
        return;
    panel_.canvas().update_frame(*drag_->item);
    widget.setGeometry(geometry);
    panel_.canvas().update_frame(*drag_->item);
    panel_.set_changed(true);
}

void ZelPanelEditor::update_edit_cursor(const ZelPanelItem& item, QPoint screen_position)
{
    const QWidget& own = *item.widget();
    const Qt::CursorShape shape =
        is_item_selected(&item) ? cursor_for(edges_at(own, screen_position)) : Qt::ArrowCursor;
    for (QWidget* widget : item.all_widgets()) {
        if (std::ranges::none_of(former_cursors_,
                                 [&](const FormerCursor& former) { return former.widget == widget; })) {
            const bool has_cursor = widget->testAttribute(Qt::WA_SetCursor);
            former_cursors_.push_back({widget, has_cursor ? std::optional(widget->cursor()) : std::nullopt});
        }
        widget->setCursor(shape);
    }
}

void ZelPanelEditor::restore_cursors()
{
    for (const auto& [widget, cursor] : std::exchange(former_cursors_, {})) {
        if (widget && cursor)
            widget->setCursor(*cursor);
        else if (widget)
            widget->unsetCursor();
    }
}
