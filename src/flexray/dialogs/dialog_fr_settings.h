#pragma once

#include "can/dialogs/form_dialog.h"
#include "flexray/fr_if.h"

#include <memory>

class AcceptanceFilterEditor;
class DatabaseFileList;
class FileField;
class QPropertyTable;

namespace Ui {
class DialogFrSettingsBase;
}

/// The configuration dialog of a FlexRay interface.
class ZelDialogFrSettings final : public FormDialog {
    Q_OBJECT

public:
    explicit ZelDialogFrSettings(ZelFrIf& interface, QWidget* parent = nullptr);
    ~ZelDialogFrSettings() override;

    /// The settings dialog of the interface type: true when the user changed something.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

    /// What the dialog shows.
    FrSettings settings() const;

    Ui::DialogFrSettingsBase& form() const { return *ui_; }

private:
    void load(const FrSettings& settings);
    void choose_cluster_source(bool fibex);
    void choose_controller_source(bool fibex);
    void show_state();

    ZelFrIf& interface_;
    std::unique_ptr<Ui::DialogFrSettingsBase> ui_;
    DatabaseFileList* databases_ = nullptr;
    FileField* chi_file_ = nullptr;
    AcceptanceFilterEditor* filter_ = nullptr;
    FrSettings loaded_;
};
