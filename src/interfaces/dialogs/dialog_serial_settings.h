#pragma once

#include "interfaces/serial/serial_if.h"

#include <QDialog>

class FileField;
class QButtonGroup;
namespace Ui {
class DialogTargetSettingsBase;
}

/// The settings of the two serial interfaces. What concerns a target shows only for settings that have one.
class ZelDialogSerialSettings : public QDialog {
    Q_OBJECT

public:
    ZelDialogSerialSettings(QWidget* parent, const SerialIfSettings& settings);
    ~ZelDialogSerialSettings() override;

    SerialIfSettings settings() const;

    /// Runs the dialog for a serial interface; true when that changed anything.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

private:
    void make_file_fields();
    void show_line();
    void show_target();
    void status_changed();

    const SerialIfSettings given_;
    std::unique_ptr<Ui::DialogTargetSettingsBase> form_;
    std::vector<FileField*> file_fields_; ///< the script's first
    QButtonGroup* parity_ = nullptr;
    QButtonGroup* character_size_ = nullptr;
};
