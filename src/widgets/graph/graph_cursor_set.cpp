/*
 * Joins two lines, a crossing and a legend into one cursor. The crossing's values are the
 * reference: reset() chooses them, and place() turns them into pixels for the present layout. The
 * parts hold pointers to each other, so they must stay at their addresses.
 */
#include "widgets/graph/graph_cursor_set.h"

#include "widgets/graph/graph_signal.h"
#include "widgets/graph/graph_window.h"
#include "widgets/graph/graph_x_axis.h"

namespace {

/// How wide a cursor line is for the mouse.
constexpr int grip = 5;

} // namespace

QGraphCursorSet::QGraphCursorSet(QGraphWindow* window, const QString& name, const QColor& color, int thirds)
    : window_(window), thirds_(thirds), vertical_(window, Qt::Vertical), horizontal_(window, Qt::Horizontal),
      crossing_(window), legend_(window)
{
    vertical_.set_crossing(&crossing_);
    horizontal_.set_crossing(&crossing_);
    crossing_.set_cursors(&vertical_, &horizontal_);
    legend_.set_name(name);
    legend_.set_flags(QGraphRegion::selectable, false);
    for (QGraphRegion* region : regions())
        region->set_color(color);
}

void QGraphCursorSet::reset(QGraphYAxis* y_axis)
{
    // On an axis from 0 to 30 the cursor starts at 10 for one third and at 20 for two.
    const auto start_on = [this](const QGraphAxis& axis) { return axis.lower() + axis.range_width() / 3 * thirds_; };
    crossing_.set_values(start_on(*window_->x_axis()), y_axis ? start_on(*y_axis) : 0, y_axis);
}

void QGraphCursorSet::place()
{
    const QGraphXAxis& x_axis = *window_->x_axis();
    const QRect plot = x_axis.plot_area();
    if (plot.isEmpty())
        return;

    // Both coordinates are taken before any part moves: a moved line drags the crossing along, and
    // a crossing with a new geometry overwrites its values.
    const int x = to_pixel(plot.left() + x_axis.offset_of(crossing_.x_value()) + 0.5);
    const int y = crossing_y();
    constexpr int extent = QGraphCrossing::extent;
    // Odd sizes give all parts the same centre: for x = 100 the line covers 98 to 102, the
    // crossing 95 to 105.
    vertical_.set_geometry({x - grip / 2, 0, grip, plot.height()});
    horizontal_.set_geometry({plot.left(), y - grip / 2, plot.width(), grip});
    crossing_.set_geometry({x - extent / 2, y - extent / 2, extent, extent});
}

int QGraphCursorSet::crossing_y() const
{
    // This reverses QGraphCrossing::read_values(). Without a usable axis the first visible curve
    // sets the height, and without one of those the window does.
    if (const QGraphYAxis* axis = crossing_.y_axis(); axis && axis->units_per_pixel() > 0) {
        const double height = (crossing_.y_value() - axis->lower()) / axis->units_per_pixel();
        return to_pixel(axis->geometry().bottom() - height + 0.5);
    }
    for (const QGraphSignal* signal : window_->curves()) {
        if (signal->is_visible())
            return signal->geometry().top() + thirds_ * signal->geometry().height() / 3;
    }
    return thirds_ * window_->height() / 3;
}

void QGraphCursorSet::set_visible(bool visible)
{
    for (QGraphRegion* region : regions())
        region->set_visible(visible);
}

void QGraphCursorSet::indicate_activity()
{
    vertical_.indicate_activity();
    horizontal_.indicate_activity();
}
