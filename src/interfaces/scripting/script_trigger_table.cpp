#include "interfaces/scripting/script_trigger_table.h"

#include "interfaces/scripting/script_trigger.h"

#include <algorithm>

namespace {

uint64_t table_key(uint32_t address, uint32_t kind)
{
    return uint64_t{kind} << 32 | address;
}

} // namespace

ScriptTriggerTable::ScriptTriggerTable() = default;
ScriptTriggerTable::~ScriptTriggerTable() = default;

ScriptTrigger& ScriptTriggerTable::add(std::unique_ptr<ScriptTrigger> trigger)
{
    ScriptTrigger& added = *triggers_.emplace_back(std::move(trigger));
    by_kind_and_address_[table_key(added.address(), added.kind())] = &added;

    const std::scoped_lock lock(pending_mutex_);
    pending_.reserve(triggers_.capacity());
    return added;
}

ScriptTrigger* ScriptTriggerTable::find(uint32_t address, uint32_t kind) const
{
    const auto found = by_kind_and_address_.find(table_key(address, kind));
    return found == by_kind_and_address_.end() ? nullptr : found->second;
}

void ScriptTriggerTable::remove(uint32_t mask)
{
    const auto selected = [mask](const auto& trigger) { return (trigger->kind() & mask) != 0; };
    {
        const std::scoped_lock lock(pending_mutex_);
        std::erase_if(pending_, selected);
    }
    std::erase_if(by_kind_and_address_, [&](const auto& entry) { return selected(entry.second); });
    std::erase_if(triggers_, selected);
}

bool ScriptTriggerTable::enqueue(ScriptTrigger& trigger)
{
    const std::scoped_lock lock(pending_mutex_);
    if (std::ranges::find(pending_, &trigger) != pending_.end())
        return false;
    pending_.push_back(&trigger);
    return pending_.size() == 1;
}

void ScriptTriggerTable::withdraw(const ScriptTrigger& trigger)
{
    const std::scoped_lock lock(pending_mutex_);
    std::erase(pending_, &trigger);
}

ScriptTrigger* ScriptTriggerTable::take_pending()
{
    const std::scoped_lock lock(pending_mutex_);
    if (pending_.empty())
        return nullptr;
    ScriptTrigger* const first = pending_.front();
    pending_.erase(pending_.begin());
    return first;
}

size_t ScriptTriggerTable::pending_count() const
{
    const std::scoped_lock lock(pending_mutex_);
    return pending_.size();
}

void ScriptTriggerTable::clear_pending()
{
    const std::scoped_lock lock(pending_mutex_);
    pending_.clear();
}
