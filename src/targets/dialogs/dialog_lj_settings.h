#pragma once

#include "targets/dialogs/target_settings_dialog.h"
#include "targets/lj_if.h"

#include <memory>

class ZelDialogChannelTable;
namespace Ui {
class DialogLjSettingsBase;
}

/// The settings of a LabJack U3 interface: the device, the sample rate and the inputs.
class ZelDialogLjSettings : public ZelTargetSettingsDialog {
    Q_OBJECT

public:
    /// `devices` are the entries "U3-<serial>", each perhaps with " [user name]".
    ZelDialogLjSettings(QWidget* parent, const LjSettings& settings, const QStringList& devices);
    ~ZelDialogLjSettings() override;

    /// The settings shown; the inputs of `given` that the table does not change stay as they are.
    LjSettings settings(LjSettings given) const;

    /// Runs the dialog for a LabJack interface; true when that changed anything.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

    /// Keeps the dialog open while two active inputs share a name or none is active.
    void accept() override;

    /// Splits an entry into the device name and the user name between the first " [" and the final "]".
    static std::pair<QString, QString> split_device(const QString& entry);

private:
    void enable_connection(bool active) override;
    void show_device(const QString& device_name, const QString& user_name);

    std::unique_ptr<Ui::DialogLjSettingsBase> form_;
    ZelDialogChannelTable* table_ = nullptr;
};
