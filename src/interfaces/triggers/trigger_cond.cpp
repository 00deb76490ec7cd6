/*
 * Keeps the trigger conditions, fires them, and moves them to and from the configuration. In
 * memory a condition points to its trigger, but in the file it names it, so the triggers must
 * exist before the conditions are read. When a trigger is removed, its conditions stay in the list
 * with a null pointer and no longer fire.
 */
#include "interfaces/triggers/trigger_cond.h"

#include "config/config_group.h"
#include "interfaces/triggers/trigger_cond_type.h"
#include "interfaces/triggers/trigger_list.h"

int ZelTriggerCond::execute_action() const
{
    if (!trigger)
        return -1;
    trigger->apply(action);
    return 0;
}

ZelTriggerCondList::ZelTriggerCondList(ZelTriggerList& triggers) : triggers_(triggers)
{
    connect(&triggers, &ZelTriggerList::trigger_removed, this, &ZelTriggerCondList::trigger_removed);
}

void ZelTriggerCondList::remove(const ZelTriggerCond* condition)
{
    // Compares addresses, so two conditions with equal contents stay distinct, and a pointer from
    // elsewhere removes nothing.
    conditions_.remove_if([condition](const ZelTriggerCond& owned) { return &owned == condition; });
}

void ZelTriggerCondList::write_configuration(PnxConfigGroup& group) const
{
    PnxConfigGroup& entries = *group.add_group("conditions");
    for (const ZelTriggerCond& condition : conditions_) {
        PnxConfigGroup& entry = *entries.add_group("");
        entry.write_string_twice("name", condition.name);
        entry.write_string_twice("comment", condition.comment);
        entry.write_string_twice("trigger", condition.trigger ? condition.trigger->name() : QString());
        entry.write_int("action", int(condition.action));
        entry.write_int("type", condition.type());
        // The kind's own values go into the same group as the common ones, so their keys must not
        // collide with "name", "comment", "trigger", "action" or "type".
        if (condition.data)
            condition.data->write_configuration(entry);
    }
    // Reading walks the groups themselves and does not consult this count.
    group.write_int("condition_count", count());
}

void ZelTriggerCondList::read_configuration(const PnxConfigGroup& group)
{
    for (const PnxConfigGroup* entry : group.groups_in("conditions")) {
        ZelTriggerCond& condition = add({.name = entry->read_string("name"),
                                         .comment = entry->read_string("comment"),
                                         .action = ZelTriggerAction(entry->read_int("action")),
                                         .trigger = triggers_.find(entry->read_string("trigger"))});
        // An unknown number leaves the condition without data: it stays in the list, but its type
        // is 0 and no visit by kind 1 to 4 meets it.
        if (const ZelTriggerCondType* kind = ZelTriggerCondType::find(entry->read_int("type"))) {
            condition.data = kind->create_data();
            condition.data->read_configuration(*entry);
        }
    }
}

void ZelTriggerCondList::trigger_removed(ZelTrigger* trigger)
{
    // Several conditions may share the trigger, so the loop goes on after a match.
    for (ZelTriggerCond& condition : conditions_) {
        if (condition.trigger == trigger)
            condition.trigger = nullptr;
    }
}

ZelTriggerCondList& global_trigger_cond_list()
{
    static ZelTriggerCondList list(global_trigger_list());
    return list;
}
