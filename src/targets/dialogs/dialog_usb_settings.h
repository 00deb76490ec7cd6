#pragma once

#include "targets/dialogs/target_settings_dialog.h"
#include "targets/usb_if.h"

#include <memory>

namespace Ui {
class DialogUsbSettingsBase;
}

/// The settings of a USB interface: the channel among those that the library lists, and the configured one even
/// when the device is not plugged in.
class ZelDialogUsbSettings : public ZelTargetSettingsDialog {
    Q_OBJECT

public:
    ZelDialogUsbSettings(QWidget* parent, const UsbSettings& settings, const QStringList& devices);
    ~ZelDialogUsbSettings() override;

    UsbSettings settings() const;

    /// Runs the dialog for a USB interface; true when that changed anything.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

private:
    void enable_connection(bool active) override;

    std::unique_ptr<Ui::DialogUsbSettingsBase> form_;
};
