/*
 * Draws one line of a measurement cursor and keeps the crossing on it. The orientation, fixed at
 * construction, decides the direction of movement, the hover shape and the size hints. Line and
 * crossing move each other, and both pass on only the remaining distance between their centres.
 */
#include "widgets/graph/graph_cursor.h"

#include "widgets/graph/graph_crossing.h"

#include <QPainter>

namespace {

constexpr int cursor_z = 2000;
constexpr int thickness = 3;
constexpr int phase_count = 6;

} // namespace

QGraphCursor::QGraphCursor(QGraphWindow* window, Qt::Orientation orientation)
    : QGraphRegion(window, becomes_current | has_hover_shape,
                   orientation == Qt::Vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor),
      orientation_(orientation)
{
    set_flags(is_vertical() ? moves_horizontally : moves_vertically, true);
    set_z(cursor_z);
}

void QGraphCursor::set_geometry(const QRect& geometry)
{
    QGraphRegion::set_geometry(geometry);
    if (!crossing_)
        return;
    // With the line at x = 120 and the crossing at 100, the crossing moves by 20; its other
    // coordinate belongs to the other line.
    const QPoint way = centre() - crossing_->centre();
    if (is_vertical())
        crossing_->move_by(way.x(), 0);
    else
        crossing_->move_by(0, way.y());
}

int QGraphCursor::width_hint() const
{
    // 0 stands for the direction in which the line has no thickness of its own.
    return is_vertical() ? thickness : 0;
}

int QGraphCursor::height_hint() const
{
    return is_vertical() ? 0 : thickness;
}

void QGraphCursor::paint(QPainter* painter, const QRect& /*update_area*/)
{
    // A dash offset, because the pattern of a line that starts outside the window would restart at its edge.
    QPen pen(color(), 0, Qt::DotLine);
    pen.setDashOffset(phase_);
    painter->setPen(pen);
    if (is_vertical())
        painter->drawLine(centre().x(), geometry().top(), centre().x(), geometry().bottom());
    else
        painter->drawLine(geometry().left(), centre().y(), geometry().right(), centre().y());
}

void QGraphCursor::indicate_activity()
{
    // The phase runs from 0 to 5 and then starts again.
    phase_ = (phase_ + 1) % phase_count;
    repaint();
}
