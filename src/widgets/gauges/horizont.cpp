/*
 * Paints a disk split into sky and ground by a chord that tilts with the gauge's value and shifts
 * with the gradient value. drawBackground() paints face and scale; drawIndicator() works out the
 * free radius and the bank angle, then has drawHorizon() fill the two segments and add the
 * pointer.
 */
#include "widgets/gauges/horizont.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pointer_length = 12.0;
constexpr double pointer_half_angle = 20.0;

/// Fills the part of a disk that a chord cuts off: `half_span` degrees either side of a direction of the dial.
void draw_segment(QPainter& painter, const QRectF& square, double direction, double half_span, const QColor& color)
{
    const int span = qRound(2 * half_span * 16);
    if (span == 0)
        return;
    painter.setPen(color);
    painter.setBrush(color);
    // Qt counts counter-clockwise from 3 o'clock, hence 180 minus the direction: direction 90 with
    // half span 90 starts at 0 and covers the upper half. The remainder keeps a huge angle within
    // int.
    painter.drawChord(square, qRound((180 - std::fmod(direction, 360.0) - half_span) * 16), span);
}

} // namespace

QtHorizont::QtHorizont(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QtTacho(parent, name, flags) {}

void QtHorizont::setGradientValue(double value)
{
    if (value == gradient_)
        return;
    gradient_ = value;
    update();
}

void QtHorizont::setGradientRange(double min, double max)
{
    if (min == gradient_min_ && max == gradient_max_)
        return;
    gradient_min_ = min;
    gradient_max_ = max;
    update();
}

void QtHorizont::drawBackground(QPainter& painter)
{
    drawFace(painter);
    drawScale(painter);
}

void QtHorizont::drawIndicator(QPainter& painter)
{
    int radius = dial().scale_radius - Dial::ring_width;
    if (labelsInside())
        radius -= labelSize() + tick_length;
    const double bank = angleOf(value());

    // Without a finite bank angle the pixmap and text are still painted, but neither horizon nor
    // needle.
    if (std::isfinite(bank) && radius > 0)
        drawHorizon(painter, bank, radius);
    drawPixmap(painter);
    drawText(painter);
    if (std::isfinite(bank))
        dial().draw_picture(painter, *this, bank);
}

void QtHorizont::drawHorizon(QPainter& painter, double bank, int radius) const
{
    // With a range of -10 to 10, a gradient of 5 gives 45: sky spans 135 degrees either side,
    // ground 45. Equal limits divide by zero, and the check below then leaves out both segments.
    const double pitch = (gradient_ - gradient_min_) * 180 / (gradient_max_ - gradient_min_) - 90;
    if (std::isfinite(pitch)) {
        const double limited = std::clamp(pitch, -180.0, 180.0);
        draw_segment(painter, dial().square(radius), bank, 90 + limited, Qt::blue);
        draw_segment(painter, dial().square(radius), bank + 180, 90 - limited, Qt::green);
    }

    const QPointF tip = dial().point(bank, radius);
    const auto base_corner = [&](double side) {
        return tip + dial().point(bank + 180 + side, pointer_length) - dial().centre;
    };
    draw_triangle(painter, Qt::yellow, tip, base_corner(-pointer_half_angle), base_corner(pointer_half_angle));
}
