/*
 * Connects the events of a panel item to actions of interfaces, which it finds by interface name
 * and action name. An event's list activates its entries in order, and each passes its own value
 * to its trigger. Triggers are looked up under the script host's mutex, at each activation or once
 * in hold_trigger().
 */
#include "windows/panel/script_activation.h"

#include "interfaces/scripting/script_host.h"
#include "interfaces/signal_if.h"

bool is_action_trigger(const ScriptTrigger& trigger)
{
    return (trigger.kind() & script_trigger_kind::panel_actions) != 0;
}

ZelScriptActivationEntry::ZelScriptActivationEntry(QString interface_name, QString action_name, int value)
    : interface_name_(std::move(interface_name)), action_name_(std::move(action_name)), value_(value)
{
}

ScriptTrigger* ZelScriptActivationEntry::resolve() const
{
    const ZelSignalIf* interface = ZelSignalIf::find_by_name(interface_name_);
    if (!interface)
        return nullptr;

    const std::string name = action_name_.toStdString();
    ScriptTrigger* found = nullptr;
    const std::lock_guard lock(interface->script_host().mutex());
    for (const auto& trigger : interface->script_host().script_triggers()) {
        if (is_action_trigger(*trigger) && trigger->name() == name)
            found = trigger.get();
    }
    return found;
}

void ZelScriptActivationEntry::hold_trigger()
{
    held_trigger_ = resolve();
    holding_ = true;
}

void ZelScriptActivationEntry::release_trigger()
{
    held_trigger_ = nullptr;
    holding_ = false;
}

void ZelScriptActivationEntry::activate() const
{
    // While holding, a null trigger counts as an answer too: an action that was not found in
    // hold_trigger() stays without effect until release_trigger(), with no new lookup.
    if (ScriptTrigger* trigger = holding_ ? held_trigger_ : resolve())
        trigger->activated(value_);
}

void ZelScriptActivationList::activated() const
{
    for (const ZelScriptActivationEntry& entry : entries)
        entry.activate();
}

ZelScriptActivationList& ZelScriptActivationGroup::add_list(const QString& name, const QString& label)
{
    // A deque never moves its elements when it grows at the end, so references to earlier lists
    // stay valid, and the lists, being QObjects, could not be moved anyway.
    return lists_.emplace_back(name, label);
}

ZelScriptActivationList* ZelScriptActivationGroup::find(const QString& name)
{
    const auto found = std::ranges::find(lists_, name, &ZelScriptActivationList::name);
    return found == lists_.end() ? nullptr : &*found;
}
