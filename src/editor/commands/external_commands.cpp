/*
 * Runs a PipeShell for each command and passes its output through the line buffer to the current
 * listener. A non-null shell_ is what marks a command as running, and external_command_exec is the
 * variant whose listener writes to the message log. Output goes from data_received through put and
 * pass_on to the listener, and finish then closes the run.
 */
#include "editor/commands/external_commands.h"

#include "editor/commands/message_log.h"
#include "editor/view/editor_prompts.h"

namespace {
constexpr int default_wrap_width = 100;
constexpr int narrow_window_columns = 40;
constexpr int wrap_margin = 5;
} // namespace

ExternalCommands::ExternalCommands(QWidget& window, MessageLog& log, std::function<int()> log_columns)
    : window_(window), log_(log), log_columns_(std::move(log_columns))
{
}

bool ExternalCommands::check_idle() const
{
    if (!is_running())
        return true;
    warn_user(&window_, tr("Error"), tr("There is already a external command in execution"));
    return false;
}

void ExternalCommands::external_command_exec(const QString& text, const PipeCommand& command)
{
    if (!check_idle())
        return;
    emit log_.show_display();
    log_.print('\n' + text + ':');
    const auto report_end = [this](int exit_code) {
        log_.print(tr("done(%1).").arg(exit_code));
        emit external_command_terminated();
    };
    start(command, {.output = [this](const QByteArrayList& lines) { log_.print_output(lines); },
                    .terminated = report_end,
                    .wrap_width = [this] { return log_wrap_width(); }});
}

void ExternalCommands::start(const PipeCommand& command, Listener listener)
{
    listener_ = std::move(listener);
    // The shell is stored and connected before running_changed goes out, so that whoever reacts
    // already sees is_running as true and no early signal is lost.
    shell_ = new PipeShell(command, this);
    connect(shell_, &PipeShell::data_received, this, [this](const QByteArray& data) {
        const int width = listener_.wrap_width ? listener_.wrap_width() : OutputLineBuffer::no_wrapping;
        pass_on(line_buffer_.put(data, width));
    });
    connect(shell_, &PipeShell::command_terminated, this, &ExternalCommands::finish);
    emit running_changed();
    shell_->start();
}

void ExternalCommands::external_command_stop()
{
    // Stopping ends in finish before this returns, so the listener has been told by then.
    if (shell_)
        shell_->stop();
}

int ExternalCommands::log_wrap_width() const
{
    // A window of 120 columns wraps at 115, while one of 40 or fewer wraps at 100.
    const int columns = log_columns_();
    return columns > narrow_window_columns ? columns - wrap_margin : default_wrap_width;
}

void ExternalCommands::pass_on(const QByteArrayList& lines) const
{
    if (!lines.isEmpty())
        listener_.output(lines);
}

void ExternalCommands::finish()
{
    pass_on(line_buffer_.flush());
    const int exit_code = shell_->exit_code();
    // The shell is still emitting the signal that led here, so it may only be deleted later.
    std::exchange(shell_, nullptr)->deleteLater();
    emit running_changed();
    // The listener is moved out before the call because its callback may start the next command,
    // which replaces listener_.
    std::exchange(listener_, {}).terminated(exit_code);
}
