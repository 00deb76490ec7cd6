#pragma once

#include "targets/dialogs/target_settings_dialog.h"
#include "targets/psceth_if.h"

#include <memory>

namespace Ui {
class DialogPscEthSettingsBase;
}

/// The settings of a PSC-ETH interface.
class ZelDialogPscEthSettings : public ZelTargetSettingsDialog {
    Q_OBJECT

public:
    ZelDialogPscEthSettings(QWidget* parent, const PscEthSettings& settings);
    ~ZelDialogPscEthSettings() override;

    PscEthSettings settings() const;

    /// Runs the dialog for a PSC-ETH interface; true when that changed anything.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

private:
    void enable_connection(bool active) override;

    std::unique_ptr<Ui::DialogPscEthSettingsBase> form_;
};
