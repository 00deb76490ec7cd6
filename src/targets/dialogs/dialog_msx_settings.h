#pragma once

#include "targets/dialogs/target_settings_dialog.h"
#include "targets/msx_if.h"

#include <memory>

class ZelDialogChannelTable;
namespace Ui {
class DialogMsxSettingsBase;
}

/// The settings of an MSX-E3011 interface: the module's address, the sample interval and the 16 inputs.
class ZelDialogMsxSettings : public ZelTargetSettingsDialog {
    Q_OBJECT

public:
    ZelDialogMsxSettings(QWidget* parent, const MsxSettings& settings);
    ~ZelDialogMsxSettings() override;

    MsxSettings settings() const;
    ZelDialogChannelTable* table() const { return table_; }

    /// Runs the dialog for an MSX-E3011 interface; true when that changed anything.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

    /// Stays open, with a message, for duplicate names among the active inputs or for no active input.
    void accept() override;

private:
    void enable_connection(bool active) override;

    std::unique_ptr<Ui::DialogMsxSettingsBase> form_;
    ZelDialogChannelTable* table_;
    MsxSettings given_;
};
