#pragma once

#include <QRect>

/// The grid on which panels are edited.
namespace panel_grid {

constexpr int step = 10;

/// The nearest multiple of the step; halves go up, also left of zero.
constexpr int snapped(int coordinate)
{
    const int shifted = coordinate + step / 2;
    return shifted - (shifted % step + step) % step;
}

constexpr QPoint snapped(QPoint point)
{
    return {snapped(point.x()), snapped(point.y())};
}

/// At least one step each way.
constexpr QSize snapped(QSize size)
{
    return QSize(snapped(size.width()), snapped(size.height())).expandedTo({step, step});
}

/// Moved to a grid point and enlarged to whole steps.
constexpr QRect aligned(const QRect& rect)
{
    const auto position = [](int coordinate) { return (coordinate + step / 2) / step * step; };
    const auto length = [](int pixels) { return (pixels + step - 1) / step * step; };
    return {position(rect.x()), position(rect.y()), length(rect.width()), length(rect.height())};
}

} // namespace panel_grid
