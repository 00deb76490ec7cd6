#pragma once

#include "logging/frames/log_settings.h"

#include <QDialog>

#include <memory>

class LogFile;

namespace Ui {
class DialogLogToFileBase;
}

/// Asks whether frames are logged, in which format, to which file, within which limits and on which trigger.
class ZelDialogLogToFile : public QDialog {
    Q_OBJECT

public:
    explicit ZelDialogLogToFile(QWidget* parent = nullptr);
    ~ZelDialogLogToFile() override;

    /// The window's logger, or null. It stays the window's; "Setup" changes its format's settings at once.
    void set_logger(LogFile* logger);

    /// The format or any setting differs from what the dialog was given.
    bool is_modified() const;
    /// Puts the chosen settings into the given logger, or replaces it in `owner` by one of the chosen format.
    /// Returns `is_modified` as it was before.
    bool apply_to_logger(std::unique_ptr<LogFile>& owner);

    void reject() override;

private:
    LogFile* current_logger() const { return created_logger_ ? created_logger_.get() : given_logger_; }
    void show_logger(const LogFile& logger);
    LogSettings shown_settings() const;

    void show_state();
    void format_changed();
    void open_setup_dialog();
    void open_logfile_file_dialog();

    std::unique_ptr<Ui::DialogLogToFileBase> ui_;
    LogFile* given_logger_ = nullptr;
    std::unique_ptr<LogFile> created_logger_;
    LogSettings initial_settings_; ///< as the widgets showed them at first
    QString initial_trigger_name_;
    bool parameters_changed_ = false;
};
