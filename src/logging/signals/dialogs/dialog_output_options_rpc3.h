/*
 * Declares the dialog for a writer's rate, default value and validity option; saving the entries
 * is left to the base class.
 */
#pragma once

#include "logging/signals/dialogs/output_options_dialog.h"

namespace Ui {
class DialogOutputOptionsRpcIIIBase;
}

/// Edits the options of a Rpc3Writer.
class DialogOutputOptionsRpcIII final : public OutputOptionsDialog {
    Q_OBJECT

public:
    explicit DialogOutputOptionsRpcIII(OutputWriter& writer, QWidget* parent = nullptr);
    ~DialogOutputOptionsRpcIII() override;

private:
    void show_state() override;

    std::unique_ptr<Ui::DialogOutputOptionsRpcIIIBase> ui_;
};
