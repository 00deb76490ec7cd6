#pragma once

#include "targets/dialogs/target_settings_dialog.h"
#include "targets/opc_if.h"

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
namespace Ui {
class DialogOpcWtSettingsBase;
class DialogAddItemsBase;
} // namespace Ui

/// The item browser: every item of a server, for picking those that the interface follows.
class ZelDialogAddItems : public QDialog {
    Q_OBJECT

public:
    explicit ZelDialogAddItems(QWidget* parent);
    ~ZelDialogAddItems() override;

    void set_items(const std::vector<OpcServerItem>& items);
    /// Picks the selected rows, top to bottom, and clears the selection.
    void add_items();

signals:
    void add_item(const QString& name, const QString& type, const QString& description);

private:
    void double_clicked(QTreeWidgetItem* row);

    std::unique_ptr<Ui::DialogAddItemsBase> form_;
};

/// The settings of an OPC client interface: its server, the items and the script.
class ZelDialogOpcWtSettings : public ZelTargetSettingsDialog {
    Q_OBJECT

public:
    /// `details` gives the type and description of each item, in order.
    ZelDialogOpcWtSettings(QWidget* parent, const OpcSettings& settings,
                           const std::vector<std::pair<uint16_t, QString>>& details);
    ~ZelDialogOpcWtSettings() override;

    OpcSettings settings() const;

    /// Runs the dialog for an OPC client interface; true when that changed anything.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

    /// Appends a row behind the last one that it appended.
    void add_item(const QString& name, const QString& type, const QString& description);
    void delete_items();
    /// Browses the chosen server and shows its items for picking; nothing without a server.
    void add_items();
    /// Lists the servers anew, keeping the chosen name.
    void scan();

private:
    void enable_connection(bool active) override;
    QString host() const;
    static QStringList scan_servers_for(const OpcSettings& settings);

    std::unique_ptr<Ui::DialogOpcWtSettingsBase> form_;
    QTreeWidgetItem* last_added_ = nullptr;
};
