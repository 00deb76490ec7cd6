#include "widgets/graph/graph_grid.h"

#include "widgets/graph/graph_signal.h"
#include "widgets/graph/graph_window.h"
#include "widgets/graph/graph_x_axis.h"
#include "widgets/graph/graph_y_axis.h"

#include <QPainter>

namespace {

constexpr QRgb grid_color = qRgb(196, 196, 196);
/// A dotted line repeats every three device pixels, and so after this many window pixels at any scale in quarter steps.
constexpr int dot_period = 12;

/// The axes whose ticks get horizontal lines.
std::vector<QGraphYAxis*> ruled_axes(const QGraphWindow& window)
{
    switch (window.signal_mode()) {
    case QGraphSignalMode::separate: return window.visible_y_axes();
    case QGraphSignalMode::common: return {window.common_y_axis()};
    case QGraphSignalMode::overlapped: break;
    }
    const auto selected = window.selected_curves();
    return selected.empty() ? std::vector<QGraphYAxis*>() : std::vector{selected.front()->y_axis()};
}

void paint_vertical_lines(QPainter& painter, const QGraphWindow& window, const QRect& area)
{
    const QGraphXAxis& axis = *window.x_axis();
    std::vector<QRect> bands;
    if (window.signal_mode() == QGraphSignalMode::separate)
        std::ranges::transform(window.visible_y_axes(), std::back_inserter(bands), &QGraphYAxis::geometry);
    else
        bands.push_back(axis.plot_area());

    // The first tick is inside the plot only where the range starts below zero.
    for (int index = axis.tick_value(0) > axis.lower() ? 0 : 1; index <= axis.tick_count() + 1; ++index) {
        const int x = axis.geometry().left() + to_pixel(axis.offset_of(axis.tick_value(index)));
        if (x < area.left() || x > area.right())
            continue;
        for (const QRect& band : bands)
            painter.drawLine(x, band.top(), x, band.bottom());
    }
}

void paint_horizontal_lines(QPainter& painter, const QGraphWindow& window, const QRect& area)
{
    // The dots continue the pattern that has scrolled to the left.
    const QGraphXAxis& x_axis = *window.x_axis();
    const int origin = x_axis.geometry().left() - 1 - x_axis.scrolled_pixels();
    const int left = area.left() - (area.left() - origin) % dot_period;
    const int right = area.right() + dot_period;

    for (const QGraphYAxis* axis : ruled_axes(window)) {
        const int count = axis->tick_count();
        const auto values = axis == window.common_y_axis() ? axis->tick_values(-count, count - 1)
                                                           : axis->tick_values(-count - 1, count + 1);
        for (const double value : values)
            painter.drawLine(left, axis->y_of(value), right, axis->y_of(value));
    }
}

} // namespace

void paint_graph_grid(QPainter& painter, const QGraphWindow& window, const QRect& update_area)
{
    const QRect area = update_area & window.x_axis()->plot_area();
    if (area.isEmpty())
        return;
    painter.setClipRect(area);
    painter.setPen(QPen(QColor(grid_color), 0, Qt::DotLine));
    paint_vertical_lines(painter, window, area);
    paint_horizontal_lines(painter, window, area);
}
