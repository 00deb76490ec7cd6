#pragma once

#include "can/dialogs/form_dialog.h"

#include <memory>

class HwUserNames;

namespace Ui {
class DialogHardwareSettingsBase;
}

/// Lets the user give names to hardware channels.
class ZelDialogHardwareSettings final : public FormDialog {
    Q_OBJECT

public:
    explicit ZelDialogHardwareSettings(QWidget* parent = nullptr);
    ~ZelDialogHardwareSettings() override;

    void fill(const HwUserNames& hardware);
    /// Stores the changed names, through the list that the dialog was filled from.
    void save(HwUserNames& hardware) const;

private:
    std::unique_ptr<Ui::DialogHardwareSettingsBase> ui_;
};

/// Runs the dialog for the hardware of all interface types, and stores the names when it is accepted.
void run_hardware_settings(QWidget* parent);
