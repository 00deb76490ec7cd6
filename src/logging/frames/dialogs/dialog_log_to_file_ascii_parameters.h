#pragma once

#include "logging/frames/text_log_file.h"

#include <QDialog>

namespace Ui {
class DialogLogToFileAsciiParameters;
}

/// Asks how a text log shows identifiers, data and times.
class ZelDialogLogToFileAsciiParameters : public QDialog {
    Q_OBJECT

public:
    /// With `id_and_data`, one number base holds for both, and only that and the kind of time stamps can be chosen.
    ZelDialogLogToFileAsciiParameters(const TextLogOptions& options, bool id_and_data, QWidget* parent = nullptr);
    ~ZelDialogLogToFileAsciiParameters() override;

    TextLogOptions options() const;

private:
    std::unique_ptr<Ui::DialogLogToFileAsciiParameters> ui_;
    const TextLogOptions initial_options_;
    const bool id_and_data_;
};
