#pragma once

#include "logging/signals/dialogs/output_options_dialog.h"

namespace Ui {
class DialogOutputOptionsMatBase;
}

/// Edits the options of a MAT writer. Its NoValue rule is not offered here and stays as it is.
class DialogOutputOptionsMat final : public OutputOptionsDialog {
    Q_OBJECT

public:
    explicit DialogOutputOptionsMat(OutputWriter& writer, QWidget* parent = nullptr);
    ~DialogOutputOptionsMat() override;

private:
    void show_state() override;

    std::unique_ptr<Ui::DialogOutputOptionsMatBase> ui_;
};
