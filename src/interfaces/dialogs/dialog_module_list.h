#pragma once

#include <QDialog>

class ZelKeyboardAwareTable;
class ZelSignalIf;

/// Lists the interfaces and lets the user rename, configure, create and delete them, while no measurement runs.
/// Their owner does the creating and deleting, directly connected to the signals.
class ZelDialogModuleList : public QDialog {
    Q_OBJECT

public:
    /// A type's menu id is this plus its position in the registry.
    static constexpr int first_type_id = 2000;

    explicit ZelDialogModuleList(QWidget* parent = nullptr);

    void accept() override;

signals:
    void configuration_changed();
    void show_config_dialog(int menu_id);
    void deletion_requested(ZelSignalIf* interface);

private:
    void build();
    ZelSignalIf* interface_in(int row) const;
    void table_value_changed(int row);
    void configure_module(int row);
    void delete_selected_module();
    void create_new_module();

    ZelKeyboardAwareTable* table_;
};
