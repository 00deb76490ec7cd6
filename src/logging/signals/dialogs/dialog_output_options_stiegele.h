/*
 * Declares the dialog for a writer's default value and time options, which the base class writes
 * back when the dialog is accepted.
 */
#pragma once

#include "logging/signals/dialogs/output_options_dialog.h"

namespace Ui {
class DialogOutputOptionsStiegeleBase;
}

/// Edits the options of a StiegeleMdfWriter.
class DialogOutputOptionsStiegele final : public OutputOptionsDialog {
    Q_OBJECT

public:
    explicit DialogOutputOptionsStiegele(OutputWriter& writer, QWidget* parent = nullptr);
    ~DialogOutputOptionsStiegele() override;

private:
    void show_state() override;

    std::unique_ptr<Ui::DialogOutputOptionsStiegeleBase> ui_;
};
