/*
 * Paints a round lamp whose colour follows two switches and an inversion flag. The switches can be
 * set directly, but setValue() derives both from the limits and so overrides them, as does a
 * changed limit through setLimit(). State changes go through setState(), which repaints only on a
 * real change, and paintEvent() asks currentColor() for the result.
 */
#include "widgets/gauges/led.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

constexpr Qt::GlobalColor off_color = Qt::darkGray;
/// Room round the disk for its rim and shadow.
constexpr int margin = 2;
/// Below this radius rim and shadow are one pixel wide instead of two.
constexpr int small_radius = 20;

/// Angles in sixteenths of a degree: the light falls in from the upper left.
constexpr int light_start = 60 * 16;
constexpr int shadow_start = 30 * 16;
constexpr int arc_span = 150 * 16;

} // namespace

QtLed::QtLed(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(name);
}

QColor QtLed::currentColor() const
{
    // Inverted, the lamp is lit while both switches are off. Otherwise the second switch takes
    // precedence over the first.
    if (inverse_)
        return on_ || on2_ ? off_color : color_;
    if (on2_)
        return ledColor2();
    return on_ ? color_ : off_color;
}

void QtLed::setValue(double value)
{
    value_ = value;
    // Both comparisons are strict, so a value equal to a limit lights nothing. With upper limit 3
    // and lower limit 7, a value of 5 sets both switches.
    setOn(upper_limit_valid_ && value > upper_limit_);
    setOn2(lower_limit_valid_ && value < lower_limit_);
}

void QtLed::setState(bool& state, bool value)
{
    if (std::exchange(state, value) != value)
        update();
}

void QtLed::setOn(bool on)
{
    setState(on_, on);
}

void QtLed::setOn2(bool on)
{
    setState(on2_, on);
}

void QtLed::setInverse(bool inverse)
{
    setState(inverse_, inverse);
}

void QtLed::setLedColor(const QColor& color)
{
    color_ = color;
    update();
}

void QtLed::setLedColor2(const QColor& color)
{
    color2_ = color;
    update();
}

template <typename T>
void QtLed::setLimit(T& field, T value)
{
    // The stored value is judged again at once, so limits and value can be set in any order.
    if (std::exchange(field, value) != value)
        setValue(value_);
}

void QtLed::setUpperLimit(double limit)
{
    setLimit(upper_limit_, limit);
}

void QtLed::setLowerLimit(double limit)
{
    setLimit(lower_limit_, limit);
}

void QtLed::setUpperLimitValid(bool valid)
{
    setLimit(upper_limit_valid_, valid);
}

void QtLed::setLowerLimitValid(bool valid)
{
    setLimit(lower_limit_valid_, valid);
}

QSize QtLed::sizeHint() const
{
    return {32, 32};
}

void QtLed::paintEvent(QPaintEvent*)
{
    // A 32 by 32 widget gives radius 14 and a disk of 28 pixels; below 6 pixels nothing is drawn.
    const int radius = std::min(width(), height()) / 2 - margin;
    if (radius < 1)
        return;
    const int offset = radius < small_radius ? 1 : 2;
    const QRect disk(width() / 2 - radius, height() / 2 - radius, 2 * radius, 2 * radius);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Rim and shadow are shifted towards opposite corners and painted before the disk, which
    // covers all but their outer edges. The shadow's negative span runs clockwise, from 30 to -120
    // degrees.
    painter.drawChord(disk.adjusted(-offset, -offset, -offset, -offset), light_start, arc_span);
    painter.setBrush(Qt::black);
    painter.drawChord(disk.adjusted(offset, offset, offset, offset), shadow_start, -arc_span);
    painter.setBrush(currentColor());
    painter.drawEllipse(disk);

    // The highlight is the crescent that a second pie leaves of a white one.
    const int third = radius / 3;
    painter.setBrush(Qt::white);
    // At radius 14 the white pie starts 4 pixels in and is 14 wide; the one over it starts 7 in
    // and is 18 wide.
    painter.drawPie(disk.x() + third, disk.y() + third, radius, radius, light_start, arc_span);
    painter.setBrush(currentColor());
    painter.drawPie(disk.x() + radius / 2, disk.y() + radius / 2, radius + third, radius + third, light_start,
                    arc_span);
}
