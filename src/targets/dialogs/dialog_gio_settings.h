#pragma once

#include "targets/dialogs/target_settings_dialog.h"
#include "targets/gio_if.h"

#include <memory>

class ZelDialogGioSettingsTable;
namespace Ui {
class DialogGioSettingsBase;
}

/// The settings of a GIO interface, with its table of I/O units.
class ZelDialogGioSettings : public ZelTargetSettingsDialog {
    Q_OBJECT

public:
    ZelDialogGioSettings(QWidget* parent, const PacketIfSettings& settings, const GioUnits& units);
    ~ZelDialogGioSettings() override;

    /// The local address, port and listen flag are those given: the dialog has no fields for them.
    PacketIfSettings settings() const;
    GioUnits units() const;

    /// Runs the dialog for a GIO interface; true when that changed anything.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

private:
    void enable_connection(bool active) override;

    PacketIfSettings given_;
    std::unique_ptr<Ui::DialogGioSettingsBase> form_;
    ZelDialogGioSettingsTable* table_;
};
