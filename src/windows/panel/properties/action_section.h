#pragma once

#include "windows/panel/properties/settings_section.h"

#include <QSet>

class QTreeWidgetItem;

/// The page "Script Activation": the item's events with their actions on the left, all actions on the right.
/// The rows hold names, so an action that does not exist at the moment is kept like any other.
class ControlActionSection : public ControlSettingsSection {
public:
    explicit ControlActionSection(const Form& form);

    void fill(const ZelPanelItem& item) override;
    void apply(ZelPanelItem& item) const override;

private:
    void list_possible_actions();
    void add_action(const QTreeWidgetItem* action);
    void remove_action();
    bool can_add(const QTreeWidgetItem* action) const;
    bool can_remove() const;
    void show_state();

    /// The other events keep the order of their actions, which the view does not show.
    QSet<const QTreeWidgetItem*> edited_events_;
};

/// "CAN 1::name", with the name that the user gave the interface; with its unique name when it does not exist.
QString name_in_interface(const QString& interface_name, const QString& name);
