#pragma once

#include "logging/signals/output_option.h"

#include <QDialog>

#include <deque>
#include <memory>

class OutputWriter;

namespace Ui {
class DialogMeasureLogBase;
}

/// Asks whether a data window records its signals, in which format and to which file.
class ZelDialogMeasureLog : public QDialog {
    Q_OBJECT

public:
    explicit ZelDialogMeasureLog(QWidget* parent = nullptr);
    ~ZelDialogMeasureLog() override;

    /// The window's writer, or null. It stays the window's; "Setup" changes its options at once.
    void set_writer(OutputWriter* writer);
    void set_file_name(const QString& name);

    /// The chosen writer, or null for no recording. One that the dialog has made is the dialog's until hand_over().
    OutputWriter* writer() const;
    QString file_name() const;
    /// The writer, one of its options or the file name differs from what the dialog was given.
    bool is_modified() const;

    /// Puts the chosen writer into the owner of the one given to set_writer(). Returns is_modified() as it was before.
    bool hand_over(std::unique_ptr<OutputWriter>& owner);

    void reject() override;

private:
    void show_state();
    void format_changed(int item);
    void open_setup_dialog();
    void open_logfile_file_dialog();
    bool may_overwrite(const QString& name);

    std::unique_ptr<Ui::DialogMeasureLogBase> ui_;
    OutputWriter* initial_writer_ = nullptr;
    std::deque<OutputOption> initial_options_;
    QString initial_file_name_;
    std::unique_ptr<OutputWriter> created_writer_;
    OutputWriter* current_writer_ = nullptr; // the initial one, the created one or null
};
