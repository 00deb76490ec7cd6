// The panel during a measurement, and how it follows the interfaces.

#include "interfaces/measurement_time.h"
#include "interfaces/signal.h"
#include "interfaces/signal_if.h"
#include "windows/panel/item_directory.h"
#include "windows/panel/panel.h"
#include "windows/panel/panel_item.h"

void ZelPanel::for_each_binding(const std::function<void(ZelPanelSignalBinding&)>& visit) const
{
    for (const auto& item : items_) {
        for (const auto& binding : item->bindings())
            visit(*binding);
    }
}

void ZelPanel::for_each_action(const std::function<void(ZelScriptActivationEntry&)>& visit) const
{
    for (const auto& item : items_) {
        // Items that never added an activation list have no group.
        if (!item->activation_group())
            continue;
        for (ZelScriptActivationList& list : *item->activation_group())
            std::ranges::for_each(list.entries, visit);
    }
}

void ZelPanel::startup()
{
    // Triggers are held before any item starts, and stop releases them as its last step. Within an
    // item the order matters too: bindings are resolved and values pulled before its own startup,
    // and it enters the directory last, so that whoever finds it there meets filled values.
    for_each_action(&ZelScriptActivationEntry::hold_trigger);
    for (const auto& item : items_) {
        for (const auto& binding : item->bindings()) {
            binding->reset_value();
            binding->resolve();
        }
        item->pull_values();
        item->startup();
        register_panel_item(*item);
    }
    register_signal_notifiers();
    ZelDataWindow::startup();
}

void ZelPanel::register_signal_notifiers()
{
    for (const auto& item : items_) {
        for (const auto& binding : item->bindings()) {
            // Bindings that found no signal are passed over, so this must run after they are
            // resolved. The owner is handed the shared pointer, not a bare reference to the
            // binding.
            if (const ZelSignal* signal = binding->signal())
                signal->owner()->register_signal_consumer(binding);
        }
    }
}

void ZelPanel::stop()
{
    // Undoes startup in reverse: the base window first, then the directory, then the triggers. The
    // bindings are not released here; the next startup resets and resolves them anew.
    ZelDataWindow::stop();
    for (const auto& item : items_)
        unregister_panel_item(*item);
    for_each_action(&ZelScriptActivationEntry::release_trigger);
}

void ZelPanel::update_signals()
{
    if (!is_running() || is_paused())
        return;
    // One time is taken for the whole tick, so that all items are updated for the same moment.
    const ZelTimestamp now = get_measurement_time();
    for (const auto& item : items_) {
        // Script changes are pushed after the update, so if both set the same property in one
        // tick, the script's value is the one that remains.
        item->update(now);
        item->push_values();
    }
}

int ZelPanel::remove_signal(const QString& interface_name, const QString& signal_name)
{
    // The bindings keep their names, and find the signal again if it comes back.
    int count = 0;
    for_each_binding([&](ZelPanelSignalBinding& binding) {
        // Matching bindings count only if release answers true. Two items that both give up the
        // same signal count as 2.
        if (binding.sif == interface_name && binding.sname == signal_name && binding.release())
            ++count;
    });
    return count;
}

void ZelPanel::signal_changed(const QString& interface_name, const QString& signal_name)
{
    for_each_binding([&](ZelPanelSignalBinding& binding) {
        if (binding.sif == interface_name && binding.sname == signal_name)
            binding.refresh();
    });
}

void ZelPanel::remove_interface(const QString& interface_name)
{
    info("IfRemove: " + interface_name);
    const auto report = [&](const QString& name) { warning(tr("Action %1::%2 removed.").arg(interface_name, name)); };
    // The entries stay in their lists after the release, so resolve_actions can try them again
    // when the interface returns. Actions are reported in any case, signals only where release
    // answers true.
    for_each_action([&](ZelScriptActivationEntry& entry) {
        if (entry.interface_name() == interface_name) {
            entry.release_trigger();
            report(entry.action_name());
        }
    });
    for_each_binding([&](ZelPanelSignalBinding& binding) {
        if (binding.sif == interface_name && binding.release())
            report(binding.sname);
    });
}

void ZelPanel::add_interface(const QString& interface_name)
{
    info("IfAdd: " + interface_name);
    // This tries the actions of all interfaces, not just the named one, so an action still missing
    // elsewhere is warned of again.
    resolve_actions();
}

void ZelPanel::interface_configuration_changed(const QString& interface_name)
{
    info("IfChanged: " + interface_name);
    resolve_actions();
}

void ZelPanel::resolve_actions()
{
    for_each_action([this](ZelScriptActivationEntry& entry) {
        // During a measurement the trigger is held before the action is resolved, the same order
        // as in startup. This also takes back triggers that remove_interface released.
        if (is_running())
            entry.hold_trigger();
        if (!entry.resolve())
            warning(tr("Action %1::%2 not found.").arg(entry.interface_name(), entry.action_name()));
    });
}
