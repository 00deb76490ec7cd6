/*
 * Declares the options page for CSV files, which adds its bindings and its checks to the common
 * options dialog.
 */
#pragma once

#include "logging/signals/dialogs/output_options_dialog.h"

namespace Ui {
// Enough for the unique_ptr member, as the destructor is defined in the source file.
class DialogOutputOptionsCsvBase;
}

/// Edits the options of a CsvWriter.
class DialogOutputOptionsCsv final : public OutputOptionsDialog {
    Q_OBJECT

public:
    explicit DialogOutputOptionsCsv(OutputWriter& writer, QWidget* parent = nullptr);
    ~DialogOutputOptionsCsv() override;

private:
    void show_state() override;
    void bind_layout();
    void bind_formats();
    void bind_limits();

    std::unique_ptr<Ui::DialogOutputOptionsCsvBase> ui_;
};
