/*
 * Turns a clamped integer into a number of lit LEDs and repaints when that number changes.
 * Resizing changes the LED count through setLedCount(), which works out the lit LEDs again from
 * the stored value. The setters keep both divisors, the maximum and the LED count, at 1 or more.
 */
#include "widgets/gauges/led_meter.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int min_pitch = 3;
constexpr int max_pitch = 10;
/// A row of this many LEDs or fewer is not halved any further.
constexpr int few_leds = 10;

} // namespace

QLedMeter::QLedMeter(QWidget* parent) : QFrame(parent)
{
    setMinimumWidth(frameWidth() + 2 * led_count_);
}

void QLedMeter::setValue(int value)
{
    value_ = std::clamp(value, 0, max_value_);
    // Adding 100 / 20 - 1 = 4 rounds up for a maximum of 100 and 20 LEDs: 1 gives 5 * 20 / 100 = 1
    // LED, 0 gives 80 / 100 = 0.
    const qint64 lit = (qint64{max_value_ / led_count_} + value_ - 1) * led_count_ / max_value_;
    const int lit_count = static_cast<int>(lit);
    if (lit_count == lit_count_)
        return;
    lit_count_ = lit_count;
    update();
}

void QLedMeter::setMaxValue(int maximum)
{
    max_value_ = std::max(maximum, 1);
    setValue(value_);
}

void QLedMeter::setLedCount(int count)
{
    led_count_ = std::clamp(count, 1, QWIDGETSIZE_MAX / min_pitch);
    // Two pixels per LED is less than min_pitch, so the row can shrink far enough for
    // resizeEvent() to halve it.
    setMinimumWidth(frameWidth() + 2 * led_count_);
    setValue(value_);
    // setValue() skips the repaint when the lit count stays the same, though the LED widths have
    // changed.
    update();
}

void QLedMeter::addColorBand(int percent, const QColor& color)
{
    bands_.push_back({percent, color});
    update();
}

QSize QLedMeter::sizeHint() const
{
    return {60, 16};
}

QColor QLedMeter::ledColor(int index) const
{
    qint64 band_end = 0;
    for (const ColorBand& band : bands_) {
        band_end += qint64{led_count_} * band.percent / 100;
        if (index <= band_end)
            return band.color;
    }
    return bands_.empty() ? palette().color(QPalette::WindowText) : bands_.back().color;
}

void QLedMeter::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);

    const QRect row = contentsRect();
    const double step = static_cast<double>(row.width()) / led_count_;
    const int led_width = std::max(static_cast<int>(step - 1), 1);
    QPainter painter(this);
    for (int i = 0; i < lit_count_; ++i) {
        const int x = row.left() + 1 + static_cast<int>(i * step);
        painter.fillRect(x, row.top() + 1, led_width, row.height() - 2, ledColor(i));
    }
}

int QLedMeter::ledPitch() const
{
    return (width() - frameWidth() - 2) / led_count_;
}

void QLedMeter::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    while (ledPitch() < min_pitch && led_count_ > few_leds)
        setLedCount(led_count_ / 2);
    // A pitch of 11 or more is still at least 5 after doubling, so the row does not fall back
    // under min_pitch.
    while (ledPitch() > max_pitch)
        setLedCount(led_count_ * 2);
}
