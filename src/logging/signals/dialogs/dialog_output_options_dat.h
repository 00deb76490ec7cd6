/*
 * Declares the options page for DAT files, built on the common options dialog.
 */
#pragma once

#include "logging/signals/dialogs/output_options_dialog.h"

namespace Ui {
class DialogOutputOptionsDatBase;
}

/// Edits the options of a DatWriter.
class DialogOutputOptionsDat final : public OutputOptionsDialog {
    Q_OBJECT

public:
    explicit DialogOutputOptionsDat(OutputWriter& writer, QWidget* parent = nullptr);
    // Defined in the source file, where the Ui class is complete.
    ~DialogOutputOptionsDat() override;

private:
    void show_state() override;

    std::unique_ptr<Ui::DialogOutputOptionsDatBase> ui_;
};
