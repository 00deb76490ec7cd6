#include "netdb/attribute.h"

#include <algorithm>
#include <stdexcept>

CANdbAttributeValue CANdbAttributes::Entry::value() const
{
    if (const QByteArray* own = text())
        return own->toStdString();
    return std::get<double>(stored_);
}

std::vector<CANdbAttributes::Entry>::const_iterator CANdbAttributes::lower_bound(std::string_view name) const
{
    return std::ranges::lower_bound(entries_, name, {}, [](const Entry& entry) { return entry.name.text(); });
}

const CANdbAttributes::Entry* CANdbAttributes::find(std::string_view name) const
{
    const auto found = lower_bound(name);
    return found != entries_.end() && found->name.text() == name ? &*found : nullptr;
}

CANdbAttributeValue CANdbAttributes::at(std::string_view name) const
{
    if (const Entry* entry = find(name))
        return entry->value();
    throw std::out_of_range("no such attribute");
}

void CANdbAttributes::insert_or_assign(CANdbAttributeName name, const CANdbAttributeValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        insert_or_assign_stored(std::move(name), StoredValue(QByteArray(text->data(), qsizetype(text->size()))));
    else
        insert_or_assign_stored(std::move(name), StoredValue(std::get<double>(value)));
}

void CANdbAttributes::insert_or_assign_stored(CANdbAttributeName name, StoredValue stored)
{
    const auto index = lower_bound(name.text()) - entries_.begin();
    if (index != std::ssize(entries_) && entries_[size_t(index)].name == name) {
        entries_[size_t(index)].stored_ = std::move(stored);
        return;
    }
    // Thousands of objects have a few attributes each: room for just one more, not twice as many.
    entries_.reserve(entries_.size() + 1);
    entries_.insert(entries_.begin() + index, Entry(std::move(name), std::move(stored)));
}

std::optional<CANdbAttributeValue> CANdbAttributes::take(std::string_view name)
{
    const auto found = entries_.begin() + (lower_bound(name) - entries_.begin());
    if (found == entries_.end() || found->name.text() != name)
        return std::nullopt;
    std::optional<CANdbAttributeValue> value = found->value();
    entries_.erase(found);
    return value;
}
