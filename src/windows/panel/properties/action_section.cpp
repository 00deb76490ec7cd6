/*
 * Edits which actions the events of a panel item trigger, using two trees. fill() puts the events
 * with their current actions into one tree, and the interfaces with the actions they offer into
 * the other. Rows without a parent are events or interfaces, rows with one are actions, and the
 * checks before adding and removing rest on that. Both edits change only the rows and note the
 * event in edited_events_; apply() then rebuilds the entries of the noted events from the names
 * stored in their rows.
 */
#include "windows/panel/properties/action_section.h"

#include "interfaces/scripting/script_host.h"
#include "interfaces/signal_if.h"
#include "ui_dialog_control_properties.h"
#include "windows/panel/panel_item.h"

namespace {

enum Role { event_role = Qt::UserRole, interface_role, action_role };

QString role_text(const QTreeWidgetItem& row, Role role)
{
    return row.data(0, role).toString();
}

// Null without a selection, because value(0) of an empty list gives a null pointer, where first()
// would need an entry.
QTreeWidgetItem* selected_row(const QTreeWidget* view)
{
    return view->selectedItems().value(0);
}

void add_action_row(QTreeWidgetItem& parent, const QString& label, const QString& interface, const QString& action)
{
    auto* row = new QTreeWidgetItem(&parent, {label});
    row->setData(0, interface_role, interface);
    row->setData(0, action_role, action);
    parent.setExpanded(true);
}

// The parent row is an event here, so the label has to name the interface as well; among the
// possible actions the parent row does that already.
void add_triggered_action(QTreeWidgetItem& event, const QString& interface, const QString& action)
{
    add_action_row(event, name_in_interface(interface, action), interface, action);
}

} // namespace

QString name_in_interface(const QString& interface_name, const QString& name)
{
    const ZelSignalIf* interface = ZelSignalIf::find_by_name(interface_name);
    return (interface ? interface->display_name() : interface_name) + "::" + name;
}

ControlActionSection::ControlActionSection(const Form& form) : ControlSettingsSection(form)
{
    for (QTreeWidget* view : {form.lv_triggered_actions, form.lv_script_actions}) {
        view->sortByColumn(0, Qt::AscendingOrder);
        view->setSortingEnabled(true);
        connect(view, &QTreeWidget::itemSelectionChanged, this, &ControlActionSection::show_state);
    }
    connect(form.lv_script_actions, &QTreeWidget::itemDoubleClicked, this, &ControlActionSection::add_action);
    connect(form.pb_add_action, &QPushButton::clicked, this,
            [this] { add_action(selected_row(form_.lv_script_actions)); });
    connect(form.pb_remove_action, &QPushButton::clicked, this, &ControlActionSection::remove_action);
}

void ControlActionSection::fill(const ZelPanelItem& item)
{
    // An item without a group has no events to show. edited_events_ then stays empty, so apply()
    // does not touch the missing group.
    if (!item.activation_group()) {
        remove_page(form_.tab_script_activation);
        return;
    }
    QTreeWidget* events = form_.lv_triggered_actions;
    for (const ZelScriptActivationList& list : *item.activation_group()) {
        auto* event = new QTreeWidgetItem(events, {list.label()});
        event->setData(0, event_role, list.name());
        for (const ZelScriptActivationEntry& entry : list.entries)
            add_triggered_action(*event, entry.interface_name(), entry.action_name());
        if (!selected_row(events))
            events->setCurrentItem(event);
    }
    list_possible_actions();
    show_state();
}

void ControlActionSection::list_possible_actions()
{
    for (const ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        auto* interface_row = new QTreeWidgetItem(form_.lv_script_actions, {interface->display_name()});
        // Held while the triggers are read, and released before the next interface has its turn.
        const std::lock_guard lock(interface->script_host().mutex());
        for (const auto& trigger : interface->script_host().script_triggers()) {
            const QString name = QString::fromStdString(trigger->name());
            if (is_action_trigger(*trigger))
                add_action_row(*interface_row, name, interface->name(), name);
        }
    }
}

void ControlActionSection::apply(ZelPanelItem& item) const
{
    // An edited event gets its actions in the sorted order of the view. The item must be the one
    // that was filled in, since its events are looked up by name.
    for (const QTreeWidgetItem* event : edited_events_) {
        auto& entries = item.activation_group()->find(role_text(*event, event_role))->entries;
        entries.clear();
        for (int i = 0; i < event->childCount(); ++i) {
            const QTreeWidgetItem& action = *event->child(i);
            entries.emplace_back(role_text(action, interface_role), role_text(action, action_role), item.id());
        }
    }
}

bool ControlActionSection::can_add(const QTreeWidgetItem* action) const
{
    const QTreeWidgetItem* event = selected_row(form_.lv_triggered_actions);
    return action && action->parent() && event && !event->parent();
}

bool ControlActionSection::can_remove() const
{
    const QTreeWidgetItem* action = selected_row(form_.lv_triggered_actions);
    return action && action->parent();
}

void ControlActionSection::add_action(const QTreeWidgetItem* action)
{
    // Needed for the double click, which can also hit an interface row.
    if (!can_add(action))
        return;
    QTreeWidgetItem* event = selected_row(form_.lv_triggered_actions);
    add_triggered_action(*event, role_text(*action, interface_role), role_text(*action, action_role));
    edited_events_.insert(event);
}

void ControlActionSection::remove_action()
{
    if (!can_remove())
        return;
    const QTreeWidgetItem* action = selected_row(form_.lv_triggered_actions);
    // Noted before the deletion, while the row can still tell its parent. Event rows are not
    // deleted here, so the pointers in edited_events_ stay valid for apply().
    edited_events_.insert(action->parent());
    delete action;
    show_state();
}

void ControlActionSection::show_state()
{
    form_.pb_add_action->setEnabled(can_add(selected_row(form_.lv_script_actions)));
    form_.pb_remove_action->setEnabled(can_remove());
}
