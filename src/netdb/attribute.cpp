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
    const auto index = lower_bound(name.text()) - entries_.begin();
    if (index != std::ssize(entries_) && entries_[size_t(index)].name == name) {
        entries_[size_t(index)].value = std::move(value);
        return;
    }
    // Thousands of objects have a few attributes each: room for just one more, not twice as many.
    entries_.reserve(entries_.size() + 1);
    entries_.insert(entries_.begin() + index, {std::move(name), std::move(value)});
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
