#pragma once

#include "targets/dialogs/target_settings_dialog.h"
#include "targets/packet_if.h"

#include <memory>

class ZelSignalIf;
namespace Ui {
class DialogUdpSettingsBase;
}

/// The settings of a UDP interface.
class ZelDialogUdpSettings : public ZelTargetSettingsDialog {
    Q_OBJECT

public:
    ZelDialogUdpSettings(QWidget* parent, const PacketIfSettings& settings);
    ~ZelDialogUdpSettings() override;

    PacketIfSettings settings() const;

    /// Runs the dialog for a UDP interface; true when that changed anything.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

private:
    void enable_connection(bool active) override;

    std::unique_ptr<Ui::DialogUdpSettingsBase> form_;
};
