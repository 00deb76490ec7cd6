/*
 * Passes signal values to read-only widgets. Items built on the shared display class register one
 * value setter, and perhaps a range setter, for each signal; startup, update and update_range then
 * just walk that list, so their constructors hold all that is special about them. The LCD number
 * and the LED meter keep a binding of their own instead, because what they show depends on the
 * value's type, on a time-out or on the range.
 */
#include "windows/panel/items/display_items.h"

#include "widgets/gauges/bar.h"
#include "widgets/gauges/compass.h"
#include "widgets/gauges/horizont.h"
#include "widgets/gauges/lcd_number.h"
#include "widgets/gauges/led.h"
#include "widgets/gauges/led_meter.h"
#include "widgets/gauges/xy_indicator.h"

#include <array>
#include <cmath>

namespace {

constexpr double arc_start = 315.0;
constexpr double arc_size = 270.0;

constexpr int lcd_digits = 6;
constexpr int fewest_lcd_digits = 2;

constexpr int meter_led_count = 50;
constexpr int full_percentage = 100;

struct MeterBand {
    int percent; ///< of the LEDs, following on from the left
    Qt::GlobalColor color;
};

// The shares add up to 100, so the colours fill the whole row: of 50 LEDs, 25 are green, 15 yellow
// and 10 red.
constexpr std::array meter_bands{
    MeterBand{50, Qt::green},
    MeterBand{30, Qt::yellow},
    MeterBand{20, Qt::red},
};

} // namespace

void ZelPanelDisplayItem::add_display(ShowValue show_value, ShowRange show_range)
{
    displays_.push_back({add_binding(), std::move(show_value), std::move(show_range)});
}

// Must come before any further add_display call of the same item, because the order of
// registration decides which signal feeds which setter. The gauge is made read-only so that the
// user cannot turn it away from the signal's value.
void ZelPanelDisplayItem::adopt_gauge(QtScale* gauge)
{
    adopt_widget(gauge).setReadOnly(true);
    resize_to_hint();
    add_display(std::bind_front(&QtScale::setValue, gauge), std::bind_front(&QtScale::setRange, gauge));
}

void ZelPanelDisplayItem::startup()
{
    for (const Display& display : displays_)
        display.show_value(display.binding.start_value());
}

void ZelPanelDisplayItem::update(ZelTimestamp)
{
    // Each binding is asked separately, so a new pitch moves the horizon without the bank angle
    // being set again.
    for (const Display& display : displays_) {
        if (const auto value = display.binding.take_new_value())
            display.show_value(value->to_double());
    }
}

void ZelPanelDisplayItem::update_range()
{
    for (const Display& display : displays_) {
        const auto range = display.binding.range();
        // A display added without a range setter, such as that of the LED, holds an empty
        // function, and calling that would throw.
        if (range && display.show_range)
            display.show_range(range->lower, range->upper);
    }
}

ZelPanelItemTacho::ZelPanelItemTacho(QWidget* parent)
{
    auto* tacho = new QtTacho(parent);
    tacho->setArc(arc_start, arc_size);
    adopt_gauge(tacho);
}

ZelPanelItemCompass::ZelPanelItemCompass(QWidget* parent)
{
    adopt_gauge(new QtCompass(parent));
}

ZelPanelItemHorizont::ZelPanelItemHorizont(QWidget* parent)
{
    auto* horizon = new QtHorizont(parent);
    adopt_gauge(horizon);
    horizon->setArc(arc_start, arc_size);
    add_display(std::bind_front(&QtHorizont::setGradientValue, horizon),
                std::bind_front(&QtHorizont::setGradientRange, horizon));
}

ZelPanelItemXyIndicator::ZelPanelItemXyIndicator(QWidget* parent)
{
    auto* indicator = new QtXyIndicator(parent);
    adopt_gauge(indicator);
    add_display(std::bind_front(&QtXyIndicator::setYValue, indicator),
                std::bind_front(&QtXyIndicator::setYRange, indicator));
}

ZelPanelItemBar::ZelPanelItemBar(QWidget* parent, Qt::Orientation orientation)
{
    adopt_gauge(new QtBar(parent, "qtbar", {}, orientation));
}

ZelPanelItemLed::ZelPanelItemLed(QWidget* parent)
{
    add_display(std::bind_front(&QtLed::setValue, &adopt_widget(new QtLed(parent))));
    resize_to_hint();
}

ZelPanelItemLcdNumber::ZelPanelItemLcdNumber(QWidget* parent)
    : display_(adopt_widget(new QtLCDNumber(parent))), binding_(add_binding())
{
    display_.setSegmentStyle(QtLCDNumber::Flat);
    display_.setNumDigits(lcd_digits);
    resize_to_hint();
}

void ZelPanelItemLcdNumber::startup()
{
    display_.display(binding_.start_value());
}

void ZelPanelItemLcdNumber::update(ZelTimestamp now)
{
    // Expiry comes before the reading, so that a value that has just timed out is not shown for
    // one more update.
    if (display_.timeoutEnabled())
        binding_.expire_value(now, display_.timeout());
    // A change does not imply a value: when the value has gone, the display falls back to the
    // valid default, or else to dashes.
    const auto [value, changed] = binding_.take_reading();
    if (!changed)
        return;
    if (value)
        show_value(*value);
    else if (binding_.default_value_valid)
        display_.display(binding_.default_value);
    else
        display_.display(QStringLiteral("---"));
}

void ZelPanelItemLcdNumber::show_value(const ZelSignalValue& value)
{
    // One digit is kept for the sign.
    const double limit = std::pow(display_.base(), std::max(display_.numDigits(), fewest_lcd_digits) - 1) - 1;
    // With 6 digits in base 10 the limit is 10^5 - 1, so 123456 shows as 99999 and -123456 as
    // -99999. Counting at least 2 digits keeps the limit of a one-digit display at 9, where the
    // formula would otherwise give 0.
    const double shown = std::clamp(value.to_double(), -limit, limit);
    if (value.is_integer())
        display_.display(static_cast<int>(shown));
    else
        display_.display(shown);
}

ZelPanelItemLedMeter::ZelPanelItemLedMeter(QWidget* parent)
    : meter_(adopt_widget(new QLedMeter(parent))), binding_(add_binding())
{
    resize_to_hint();
    meter_.setLedCount(meter_led_count);
    for (const MeterBand& band : meter_bands)
        meter_.addColorBand(band.percent, band.color);
    // The meter works in percent, whatever the signal's range is, and stands at full until startup
    // shows the first value.
    meter_.setMaxValue(full_percentage);
    meter_.setValue(full_percentage);
    meter_.setFrameShape(QFrame::Panel);
    meter_.setFrameShadow(QFrame::Sunken);
}

void ZelPanelItemLedMeter::startup()
{
    show_value(ZelSignalValue(binding_.start_value()));
}

void ZelPanelItemLedMeter::update(ZelTimestamp)
{
    if (const auto value = binding_.take_new_value())
        show_value(*value);
}

void ZelPanelItemLedMeter::show_value(const ZelSignalValue& value)
{
    // Without a range there is no percentage to work out, so the meter stays as it was.
    const auto range = binding_.range();
    if (!range)
        return;
    // For whole-number signals the lower end is cut to a whole number too. In a range from 0.5 to
    // 10.5, the integer 5 gives 5 / 10, or 50 percent, while the floating-point 5.0 gives 4.5 /
    // 10, or 45 percent.
    const double offset = value.to_double() - (value.is_integer() ? std::trunc(range->lower) : range->lower);
    meter_.setValue(saturating_cast<int>(offset / (range->upper - range->lower) * full_percentage));
}
