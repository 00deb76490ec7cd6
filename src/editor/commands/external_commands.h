#pragma once

#include "editor/commands/output_line_buffer.h"
#include "editor/commands/pipe_shell.h"

#include <functional>

class MessageLog;
class QWidget;

/// Runs other programs for the main window, one at a time.
class ExternalCommands : public QObject {
    Q_OBJECT

public:
    /// Who follows a command. `terminated` may start the next one.
    struct Listener {
        std::function<void(const QByteArrayList& lines)> output;
        std::function<void(int exit_code)> terminated;
        /// Answers the width at which lines are wrapped. Without it they stay whole.
        std::function<int()> wrap_width{};
    };

    /// `log_columns` answers the present width of the message window.
    ExternalCommands(QWidget& window, MessageLog& log, std::function<int()> log_columns);

    bool is_running() const { return shell_ != nullptr; }
    /// Tells the user when it is not.
    bool check_idle() const;

    /// Runs a command with its output in the message window, where it is announced as `text`.
    void external_command_exec(const QString& text, const PipeCommand& command);
    /// Runs a command for a listener; the caller has made sure that none runs.
    void start(const PipeCommand& command, Listener listener);

public slots:
    void external_command_stop();

signals:
    void running_changed();
    /// A command of `external_command_exec` has ended, and may have changed files.
    void external_command_terminated();

private:
    int log_wrap_width() const;
    void pass_on(const QByteArrayList& lines) const;
    void finish();

    QWidget& window_;
    MessageLog& log_;
    std::function<int()> log_columns_;
    PipeShell* shell_ = nullptr;
    OutputLineBuffer line_buffer_;
    Listener listener_;
};
