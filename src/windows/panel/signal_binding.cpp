/*
 * Ties a panel item to the signal that its settings name and passes values both ways. resolve()
 * finds the signal, counts its use and passes range, name and unit on to the item; release() gives
 * the use back. Arriving values are kept under a mutex together with a change flag, which
 * take_reading() clears.
 */
#include "windows/panel/signal_binding.h"

#include "interfaces/measurement_time.h"
#include "interfaces/signal_if.h"
#include "interfaces/signal_list.h"
#include "windows/panel/panel_item.h"
#include "windows/panel/stored_property.h"

#include <cmath>

namespace {
constexpr ZelPanelSignalBinding::Range fallback_range{-10.0, 10.0};
}

bool ZelPanelSignalBinding::resolve()
{
    const ZelSignalIf* interface = ZelSignalIf::find_by_name(sif);
    ZelSignal* found = interface ? interface->signal_list().find(sname) : nullptr;
    if (found == signal_)
        return false;

    // Gives back the use of the former signal before the pointer is replaced, so each add_use()
    // has its remove_use().
    release();
    signal_ = found;
    if (signal_) {
        signal_->add_use();
        item_.update_range();
        show_name_and_unit();
    }
    return true;
}

void ZelPanelSignalBinding::refresh()
{
    // A resolve() that returned true has already updated the item or found no signal left.
    if (resolve() || !signal_)
        return;
    item_.update_range();
    show_name_and_unit();
}

bool ZelPanelSignalBinding::release()
{
    if (signal_)
        signal_->remove_use();
    return std::exchange(signal_, nullptr) != nullptr;
}

void ZelPanelSignalBinding::show_name_and_unit()
{
    // "Engine.Speed" is shown as "Speed"; a name whose only dot comes first, such as ".Speed",
    // stays whole.
    const int last_dot = sname.lastIndexOf('.');
    set_stored_property(*item_.widget(), "signalName", last_dot > 0 ? sname.mid(last_dot + 1) : sname);
    set_stored_property(*item_.widget(), "unit", signal_->unit());
}

std::optional<ZelPanelSignalBinding::Range> ZelPanelSignalBinding::range() const
{
    if (!signal_)
        return std::nullopt;
    const Range range =
        override_range ? Range{override_range_min, override_range_max} : Range{signal_->min(), signal_->max()};
    const double span = range.upper - range.lower;
    // Limits of 0 and 0 give a span of 0 and so the range -10 to 10. Reversed, infinite and NaN
    // limits end there too.
    return span > 0 && std::isfinite(span) ? range : fallback_range;
}

bool ZelPanelSignalBinding::is_input() const
{
    return signal_ && signal_->is_input();
}

bool ZelPanelSignalBinding::is_output() const
{
    return signal_ && signal_->is_output();
}

void ZelPanelSignalBinding::write(double value) const
{
    if (!is_output())
        return;
    // An integer signal gets the value limited to 32 bits: 3e9 becomes 2147483647.
    const bool is_integer = signal_->value_type() == ZelSignalType::integer;
    signal_->owner()->write_signal(signal_, is_integer ? ZelSignalValue(saturating_cast<int32_t>(value))
                                                       : ZelSignalValue(value));
}

void ZelPanelSignalBinding::process_value(const ZelSignalValue& value)
{
    const ZelTimestamp now = get_measurement_time();
    const std::lock_guard lock(mutex_);
    const auto& former = reading_.value;
    // A repeated value leaves the change flag alone and only renews the time below, which keeps
    // the value from expiring.
    if (!former || former->kind != value.kind || former->to_double() != value.to_double())
        reading_ = {value, true};
    value_time_ = now;
}

void ZelPanelSignalBinding::reset_value()
{
    const std::lock_guard lock(mutex_);
    reading_ = {std::nullopt, true};
    value_time_ = {};
}

void ZelPanelSignalBinding::expire_value(ZelTimestamp now, int timeout_ms)
{
    const std::lock_guard lock(mutex_);
    // A value not yet taken stays, however old, so a short-lived one is still shown once.
    if (reading_.value && !reading_.changed && (now - value_time_).to_milliseconds() > timeout_ms)
        reading_ = {std::nullopt, true};
}

bool ZelPanelSignalBinding::has_value() const
{
    const std::lock_guard lock(mutex_);
    return reading_.value.has_value();
}

ZelPanelSignalBinding::Reading ZelPanelSignalBinding::take_reading()
{
    const std::lock_guard lock(mutex_);
    return {reading_.value, std::exchange(reading_.changed, false)};
}

std::optional<ZelSignalValue> ZelPanelSignalBinding::take_new_value()
{
    const Reading reading = take_reading();
    // A lost value is a change without a value, so here it looks the same as no change, and the
    // flag is cleared all the same.
    return reading.changed ? reading.value : std::nullopt;
}
