#include "netdb/attribute.h"

#include <algorithm>
#include <stdexcept>

std::vector<CANdbAttributes::Entry>::const_iterator CANdbAttributes::lower_bound(std::string_view name) const
{
    return std::ranges::lower_bound(entries_, name, {},
                                    [](const Entry& entry) { return std::string_view(entry.name.text()); });
}

const CANdbAttributeValue* CANdbAttributes::find(std::string_view name) const
{
    const auto found = lower_bound(name);
    return found != entries_.end() && found->name.text() == name ? &found->value : nullptr;
}

const CANdbAttributeValue& CANdbAttributes::at(std::string_view name) const
{
    if (const CANdbAttributeValue* value = find(name))
        return *value;
    throw std::out_of_range("no such attribute");
}

void CANdbAttributes::insert_or_assign(CANdbAttributeName name, CANdbAttributeValue value)
{
    const auto place = entries_.begin() + (lower_bound(name.text()) - entries_.begin());
    if (place != entries_.end() && place->name == name)
        place->value = std::move(value);
    else
        entries_.insert(place, {std::move(name), std::move(value)});
}

std::optional<CANdbAttributeValue> CANdbAttributes::take(std::string_view name)
{
    const auto found = entries_.begin() + (lower_bound(name) - entries_.begin());
    if (found == entries_.end() || found->name.text() != name)
        return std::nullopt;
    std::optional<CANdbAttributeValue> value = std::move(found->value);
    entries_.erase(found);
    return value;
}
