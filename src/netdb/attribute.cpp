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

void CANdbAttributes::insert_or_assign_all(std::span<std::pair<CANdbAttributeName, StoredValue>> values)
{
    if (!entries_.empty()) {
        entries_.reserve(entries_.size() + values.size());
        for (auto& [name, stored] : values)
            insert_or_assign_stored(std::move(name), std::move(stored));
        return;
    }
    // An object mostly gets all its values at once, and a few: put in the order of their names, keeping the order of
    // values of one name, and appended.
    const auto by_name = [](const auto& first, const auto& second) { return first.first.text() < second.first.text(); };
    constexpr std::size_t most_sorted_by_insertion = 16;
    if (values.size() <= most_sorted_by_insertion) {
        for (std::size_t next = 1; next < values.size(); ++next) {
            for (std::size_t index = next; index > 0 && by_name(values[index], values[index - 1]); --index)
                std::swap(values[index], values[index - 1]);
        }
    } else {
        std::ranges::stable_sort(values, by_name);
    }
    entries_.reserve(values.size());
    for (auto& [name, stored] : values) {
        if (!entries_.empty() && entries_.back().name == name)
            entries_.back().stored_ = std::move(stored);
        else
            entries_.push_back(Entry(std::move(name), std::move(stored)));
    }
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
