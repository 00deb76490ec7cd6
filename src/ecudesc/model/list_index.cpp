#include "ecudesc/model/list_index.h"

#include "ecudesc/model/header.h"

#include <algorithm>

PhKeyIndex::PhKeyIndex(const PhListNodes& nodes, Key key_of, bool last_wins)
    : nodes_(nodes), key_of_(key_of), last_wins_(last_wins)
{
    rebuild();
}

PhElement* PhKeyIndex::find(std::string_view key) const
{
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second.element;
}

void PhKeyIndex::added(PhElement& element)
{
    if (&element == nodes_.back().get())
        enter(element, last_wins_);
    else if (&element == nodes_.front().get())
        enter(element, !last_wins_);
    else if (!find((element.*key_of_)()))
        enter(element, false);
    else
        rebuild();
}

void PhKeyIndex::key_changed(PhElement& element, std::string_view old_key)
{
    forget(element, old_key);
    added(element);
}

void PhKeyIndex::rebuild()
{
    entries_.clear();
    for (PhElement* element : nodes_)
        enter(*element, last_wins_);
}

void PhKeyIndex::enter(PhElement& element, bool replace)
{
    const std::string_view key = (element.*key_of_)();
    if (key.empty())
        return;
    const auto [entry, is_new] = entries_.try_emplace(key, Entry{&element});
    if (is_new)
        return;
    entry->second.contested = true;
    if (replace) {
        entries_.erase(entry);
        entries_.try_emplace(key, Entry{&element, true});
    }
}

void PhKeyIndex::forget(const PhElement& element, std::string_view key)
{
    const auto entry = entries_.find(key);
    if (entry == entries_.end() || entry->second.element != &element)
        return;
    if (entry->second.contested)
        rebuild();
    else
        entries_.erase(entry);
}

PhListIndex::PhListIndex(const PhListNodes& nodes, bool last_name_wins)
    : names(nodes, &PhElement::name, last_name_wins), ids(nodes, &PhElement::id, false)
{
}

std::shared_ptr<PhListIndex> PhListIndex::create(const PhListNodes& nodes, bool last_name_wins)
{
    auto index = std::make_shared<PhListIndex>(PhListIndex(nodes, last_name_wins));
    for (PhElement* element : nodes)
        index->subscribe(*element);
    return index;
}

void PhListIndex::added(PhElement& element)
{
    subscribe(element);
    names.added(element);
    ids.added(element);
}

void PhListIndex::removed(PhElement& element)
{
    auto& indexes = element.header().indexes;
    indexes.erase(std::ranges::find_if(indexes, [this](const auto& index) { return index.lock().get() == this; }));
    names.removed(element);
    ids.removed(element);
}

void PhListIndex::subscribe(PhElement& element)
{
    auto& indexes = element.header().indexes;
    // Indexes that have gone are swept out only when the room runs short, which keeps the cost constant on average.
    if (indexes.size() == indexes.capacity()) {
        std::erase_if(indexes, [](const auto& index) { return index.expired(); });
        indexes.reserve(2 * indexes.size());
    }
    indexes.push_back(weak_from_this());
}
