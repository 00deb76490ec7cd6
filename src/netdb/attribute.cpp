/*
 * Keeps the attributes of one object in a vector sorted by name, with one entry a name. Lookups,
 * insertions and removals go through the same binary search, so every change has to preserve the
 * order. Texts are stored as QByteArray and turned into std::string only when a caller asks for a
 * value. Filling an empty object in bulk sorts the incoming values first and then appends them,
 * which avoids shifting entries for each insertion.
 */
#include "netdb/attribute.h"

#include <algorithm>
#include <array>
#include <stdexcept>

CANdbAttributeValue CANdbAttributes::Entry::value() const
{
    if (const QByteArray* own = text())
        return own->toStdString();
    return std::get<double>(stored_);
}

// Gives the first entry whose name is not less than `name`, which is also where a new one belongs:
// with B and D stored, C yields the place of D.
std::vector<CANdbAttributes::Entry>::const_iterator CANdbAttributes::lower_bound(std::string_view name) const
{
    return std::ranges::lower_bound(entries_, name, {}, [](const Entry& entry) { return entry.name.text(); });
}

const CANdbAttributes::Entry* CANdbAttributes::find(std::string_view name) const
{
    const auto found = lower_bound(name);
    // The search can end on a neighbour with a greater name, so the name is compared as well. The
    // pointer holds only until entries are next added or removed.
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
    // An index rather than an iterator, because the reserve below may move the entries to new
    // memory.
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
        // Room for the whole batch at once; otherwise insert_or_assign_stored() would grow the
        // vector by one for each new name.
        entries_.reserve(entries_.size() + values.size());
        for (auto& [name, stored] : values)
            insert_or_assign_stored(std::move(name), std::move(stored));
        return;
    }
    // An object mostly gets all its values at once, and a few: put in the order of their names, keeping the order of
    // values of one name, and appended.
    const auto append = [this](std::pair<CANdbAttributeName, StoredValue>& value) {
        // Looking at the last entry is enough, since values arrive sorted and equal names are
        // neighbours. The later value replaces the earlier one.
        if (!entries_.empty() && entries_.back().name == value.first)
            entries_.back().stored_ = std::move(value.second);
        else
            entries_.push_back(Entry(std::move(value.first), std::move(value.second)));
    };
    entries_.reserve(values.size());
    constexpr std::size_t most_sorted_by_insertion = 16;
    if (values.size() > most_sorted_by_insertion) {
        // The sort must be stable: among values of one name the last one given has to be appended
        // last to win.
        std::ranges::stable_sort(
            values, [](const auto& first, const auto& second) { return first.first.text() < second.first.text(); });
        std::ranges::for_each(values, append);
        return;
    }
    // The places of the values are sorted rather than the values themselves, which are moved once.
    std::array<uint8_t, most_sorted_by_insertion> order{};
    // An insertion sort of indices. The strict comparison keeps equal names in their given order:
    // for C, A, C the order becomes 1, 0, 2, and the third value then replaces the first.
    for (std::size_t next = 0; next < values.size(); ++next) {
        const std::string_view name = values[next].first.text();
        std::size_t index = next;
        for (; index > 0 && name < values[order[index - 1]].first.text(); --index)
            order[index] = order[index - 1];
        order[index] = uint8_t(next);
    }
    for (std::size_t index = 0; index < values.size(); ++index)
        append(values[order[index]]);
}

std::optional<CANdbAttributeValue> CANdbAttributes::take(std::string_view name)
{
    const auto found = entries_.begin() + (lower_bound(name) - entries_.begin());
    if (found == entries_.end() || found->name.text() != name)
        return std::nullopt;
    // Copied out before the erase, which destroys the entry.
    std::optional<CANdbAttributeValue> value = found->value();
    entries_.erase(found);
    return value;
}
