#pragma once

#include "interfaces/system/system_if.h"

#include <QDialog>

class FileField;
namespace Ui {
class DialogSystemSettingsBase;
}

/// The settings of the System interface.
class ZelDialogSystemSettings : public QDialog {
    Q_OBJECT

public:
    ZelDialogSystemSettings(QWidget* parent, const ZelSystemIf::Settings& settings);
    ~ZelDialogSystemSettings() override;

    ZelSystemIf::Settings settings() const;

    /// Runs the dialog for a System interface; true when that changed anything.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

private:
    void status_changed();

    std::unique_ptr<Ui::DialogSystemSettingsBase> form_;
    FileField* script_field_;
    FileField* config_field_;
};
