/*
 * Decides when an item's value goes to its signal and when a received one is taken in; last_value_
 * links both.
 */
#include "windows/panel/items/control_item.h"

#include <cmath>

bool ZelPanelControlItem::write_if_new(double value)
{
    // NaN never equals itself, so without the second test it would be written on each update.
    const bool is_same = last_value_ && (*last_value_ == value || (std::isnan(*last_value_) && std::isnan(value)));
    if (is_same || !binding_.is_output())
        return false;
    last_value_ = value;
    binding_.write(value);
    return true;
}

bool ZelPanelControlItem::yields_to_signal() const
{
    return !last_value_ && binding_.is_input() && binding_.has_value();
}

std::optional<ZelSignalValue> ZelPanelControlItem::take_received_value()
{
    return binding_.is_input() ? binding_.take_new_value() : std::nullopt;
}
