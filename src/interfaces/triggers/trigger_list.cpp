/*
 * Owns the triggers in the order they were added and tells listeners when one is renamed or about
 * to go. The built-in one is made by the constructor and survives removing, clearing and storing;
 * the others can be deleted and are written to the configuration.
 */
#include "interfaces/triggers/trigger_list.h"

#include "config/config_group.h"

#include <algorithm>

ZelTriggerList::ZelTriggerList()
{
    // Must stay first and built in: running() returns the front, and clear() ends its loop on
    // meeting a built-in trigger at the back.
    triggers_.push_back(std::make_unique<ZelTrigger>("Running", tr("Is set when measurement is started"), true));
}

ZelTrigger& ZelTriggerList::add(const QString& name, const QString& comment)
{
    return *triggers_.emplace_back(std::make_unique<ZelTrigger>(name, comment));
}

void ZelTriggerList::rename(ZelTrigger& trigger, const QString& name)
{
    if (trigger.name() == name)
        return;
    trigger.set_name(name);
    emit trigger_renamed();
}

void ZelTriggerList::remove(ZelTrigger* trigger)
{
    if (!trigger || trigger->is_built_in())
        return;
    // Emitted before the erase, so directly connected receivers can still use the trigger.
    emit trigger_removed(trigger);
    std::erase_if(triggers_, [trigger](const auto& owned) { return owned.get() == trigger; });
}

void ZelTriggerList::clear()
{
    while (!triggers_.back()->is_built_in())
        remove(triggers_.back().get());
}

ZelTrigger* ZelTriggerList::find(const QString& name) const
{
    // Names need not be unique, since add() and rename() accept duplicates.
    const auto found = std::ranges::find(triggers_, name, &ZelTrigger::name);
    return found == triggers_.end() ? nullptr : found->get();
}

QStringList ZelTriggerList::names() const
{
    QStringList names;
    for (const auto& trigger : triggers_)
        names.append(trigger->name());
    return names;
}

void ZelTriggerList::write_configuration(PnxConfigGroup& group) const
{
    PnxConfigGroup& entries = *group.add_group("triggers");
    for (const auto& trigger : triggers_) {
        // The constructor makes the built-in trigger, so storing it would give a second "Running"
        // after reading.
        if (trigger->is_built_in())
            continue;
        PnxConfigGroup& entry = *entries.add_group("");
        entry.write_string_twice("name", trigger->name());
        entry.write_string_twice("comment", trigger->comment());
    }
    group.write_int("trigger_count", entries.count());
}

void ZelTriggerList::read_configuration(const PnxConfigGroup& group)
{
    for (const PnxConfigGroup* entry : group.groups_in("triggers"))
        add(entry->read_string("name"), entry->read_string("comment"));
}

ZelTriggerList& global_trigger_list()
{
    static ZelTriggerList list;
    return list;
}
