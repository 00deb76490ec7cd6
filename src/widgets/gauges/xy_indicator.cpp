/*
 * Shows two values as a red dot over a green cross on black. The horizontal value and range come
 * from the base class, the vertical ones are kept here, and the dot is placed at each paint. The
 * cross does not depend on either range, so the setters here need no rebuild.
 */
#include "widgets/gauges/xy_indicator.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double dot_radius = 5.0;

/// The value's place in the range from 0 to 1; NaN when it has none.
double fraction(double value, double min, double max)
{
    // Testing the limits first avoids a division by zero when they are equal. NaN fails both tests
    // and passes through, which hides the dot.
    if (value <= min)
        return 0.0;
    if (value >= max)
        return 1.0;
    return (value - min) / (max - min);
}

} // namespace

QtXyIndicator::QtXyIndicator(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QtScale(parent, name, flags)
{
}

void QtXyIndicator::setYValue(double value)
{
    if (value == y_value_)
        return;
    y_value_ = value;
    update();
}

void QtXyIndicator::setYRange(double min, double max)
{
    if (min == y_min_ && max == y_max_)
        return;
    y_min_ = min;
    y_max_ = max;
    update();
}

void QtXyIndicator::drawBackground(QPainter& painter)
{
    // Smoothing is turned off to keep the one-pixel lines sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(width() / 2, 0, 1, height(), Qt::green);
    painter.fillRect(0, height() / 2, width(), 1, Qt::green);
}

void QtXyIndicator::drawIndicator(QPainter& painter)
{
    const double x = fraction(value(), rangeMin(), rangeMax()) * width();
    const double y = fraction(y_value_, y_min_, y_max_) * height();
    if (std::isfinite(x) && std::isfinite(y)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        // Widget coordinates grow downwards, so a fraction of 0.25 in a height of 100 is drawn at
        // 75.
        painter.drawEllipse(QPointF(x, height() - y), dot_radius, dot_radius);
    }
    // Painted last and outside the buffer, so the pixmap lies over the dot.
    drawPixmap(painter);
}
