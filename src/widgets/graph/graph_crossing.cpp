/*
 * Couples the crossing's position with the values under its centre. When its geometry is set, it
 * pulls both lines along and then reads time and value anew, whereas set_values() only stores
 * numbers and neither moves anything nor emits a signal. The state flag records whether it snaps.
 */
#include "widgets/graph/graph_crossing.h"

#include "widgets/graph/graph_cursor.h"
#include "widgets/graph/graph_window.h"
#include "widgets/graph/graph_x_axis.h"

namespace {

constexpr int crossing_z = 2010;

} // namespace

QGraphCrossing::QGraphCrossing(QGraphWindow* window)
    : QGraphRegion(window,
                   becomes_current | moves_horizontally | moves_vertically | takes_double_click | has_hover_shape,
                   Qt::CrossCursor)
{
    set_z(crossing_z);
}

void QGraphCrossing::set_cursors(QGraphCursor* vertical, QGraphCursor* horizontal)
{
    vertical_ = vertical;
    horizontal_ = horizontal;
}

void QGraphCrossing::set_values(double x_value, double y_value, QGraphYAxis* y_axis)
{
    x_value_ = x_value;
    y_value_ = y_value;
    y_axis_ = y_axis;
}

void QGraphCrossing::read_values()
{
    x_value_ = window()->x_axis()->time_at(centre().x());
    y_axis_ = window()->y_axis_at(centre().y());
    // Rows grow downward, hence the distance from the bottom: lower 0, bottom 200, centre 100 and
    // 0.5 units per pixel give 50. Without an axis the old y value stays.
    if (y_axis_)
        y_value_ = y_axis_->lower() + (y_axis_->geometry().bottom() - centre().y()) * y_axis_->units_per_pixel();
    emit values_changed();
}

void QGraphCrossing::set_geometry(const QRect& geometry)
{
    QGraphRegion::set_geometry(geometry);
    // Only the difference between the centres is passed on, so a line already in place gets 0.
    if (vertical_)
        vertical_->move_by(centre().x() - vertical_->centre().x(), 0);
    if (horizontal_)
        horizontal_->move_by(0, centre().y() - horizontal_->centre().y());
    read_values();
}

void QGraphCrossing::double_click_action()
{
    const bool snapping = !state_flag();
    set_state_flag(snapping);
    set_flags(snaps_to_curves, snapping);
    set_flags(moves_horizontally | moves_vertically, !snapping);
    repaint();
}

void QGraphCrossing::paint(QPainter* painter, const QRect& /*update_area*/)
{
    paint_outline(painter, state_flag() ? Qt::SolidLine : Qt::DotLine);
}
