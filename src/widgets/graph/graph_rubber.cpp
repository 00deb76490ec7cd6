#include "widgets/graph/graph_rubber.h"

#include "widgets/graph/graph_x_axis.h"
#include "widgets/graph/graph_y_axis.h"

#include <QPainter>
#include <QUndoStack>

namespace {

constexpr int rubber_z = 2020;
constexpr int min_long_side = 10;
constexpr int min_short_side = 3;
constexpr QRgb fill_color = qRgb(50, 50, 50);

/// Shortens a step so that it uses no more than the room before (negative) or after.
int limited_step(int step, int room_before, int room_after)
{
    return step < 0 ? std::max(step, room_before) : std::min(step, room_after);
}

} // namespace

QGraphRubber::QGraphRubber(QGraphWindow* window, QUndoStack* stack)
    : QGraphRegion(window,
                   becomes_current | moves_horizontally | moves_vertically | takes_double_click | has_hover_shape),
      undo_stack_(stack)
{
    set_z(rubber_z);
    set_color(Qt::yellow);
}

void QGraphRubber::set_geometry(const QRect& geometry)
{
    repaint();
    QGraphRegion::set_geometry(geometry);
    repaint();
}

void QGraphRubber::set_visible(bool visible)
{
    QGraphRegion::set_visible(visible);
    repaint();
}

void QGraphRubber::move_by(int dx, int dy)
{
    if (target_) {
        const QPoint before = target_->geometry().topLeft() - geometry().topLeft();
        const QPoint after = target_->geometry().bottomRight() - geometry().bottomRight();
        dx = limited_step(dx, before.x(), after.x());
        dy = limited_step(dy, before.y(), after.y());
    }
    QGraphRegion::move_by(dx, dy);
}

void QGraphRubber::set_state_flag(bool drawing)
{
    QGraphRegion::set_state_flag(drawing);
    const int width = geometry().width();
    const int height = geometry().height();
    if (!drawing && (std::max(width, height) < min_long_side || std::min(width, height) < min_short_side))
        set_visible(false);
}

void QGraphRubber::double_click_action()
{
    if (!target_)
        return;

    // Both ranges are taken first: the first zoom may change the layout.
    QGraphXAxis& x_axis = *target_->x_axis();
    QGraphYAxis& y_axis = *target_->y_axis();
    const QRect& band = geometry();
    const double earliest = x_axis.time_at(band.left());
    const double latest = x_axis.time_at(band.left() + band.width());
    const double highest = y_axis.upper() - (band.top() - y_axis.geometry().top()) * y_axis.units_per_pixel();
    const double lowest = highest - band.height() * y_axis.units_per_pixel();

    if (undo_stack_)
        undo_stack_->beginMacro(tr("Zoom"));
    x_axis.zoom_to(latest, earliest, tr("Zoom X"));
    y_axis.zoom_to(highest, lowest, tr("Zoom Y"));
    if (undo_stack_)
        undo_stack_->endMacro();
    set_visible(false);
}

void QGraphRubber::paint(QPainter* painter, const QRect& /*update_area*/)
{
    painter->fillRect(geometry(), QColor(fill_color));
    paint_outline(painter, Qt::DotLine);
}
