/*
 * Wraps a process so that its end is reported once, whether it finishes, fails to start or is
 * stopped. These three paths meet in terminate, where running_ lets just the first through. Output
 * is forwarded as it arrives, and what is left is read before the end is announced.
 */
#include "editor/commands/pipe_shell.h"

namespace {
constexpr int kill_wait_ms = 1000;
}

PipeShell::PipeShell(const PipeCommand& command, QObject* parent) : QObject(parent)
{
    process_.setProgram(command.program);
    process_.setArguments(command.arguments);
    process_.setProcessEnvironment(command.environment);
    // A program that reads its input gets an end of file at once instead of waiting for a user who
    // cannot answer.
    process_.setStandardInputFile(QProcess::nullDevice());
    if (command.output_file.isEmpty()) {
        process_.setProcessChannelMode(QProcess::MergedChannels);
    } else {
        process_.setStandardOutputFile(command.output_file);
        // Reading and readyRead follow the selected channel, so without this the error output
        // would go unreported.
        process_.setReadChannel(QProcess::StandardError);
    }

    connect(&process_, &QProcess::readyRead, this, &PipeShell::read_output);
    connect(&process_, &QProcess::errorOccurred, this, &PipeShell::report_start_failure);
    connect(&process_, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) {
                terminate(status == QProcess::NormalExit ? code : no_exit_code);
            });
}

PipeShell::~PipeShell()
{
    // Drops the listeners first, so that the stop below notifies nobody.
    disconnect();
    stop();
    process_.disconnect(this);
}

void PipeShell::start()
{
    if (!std::exchange(running_, true))
        process_.start(QIODevice::ReadOnly);
}

void PipeShell::stop()
{
    if (!running_)
        return;
    // What the end sets off may wait for the user, which must not happen inside the wait below.
    process_.disconnect(this);
    process_.kill_group();
    // Blocks for at most a second.
    process_.waitForFinished(kill_wait_ms);
    terminate(no_exit_code);
}

void PipeShell::read_output()
{
    if (process_.bytesAvailable() > 0)
        emit data_received(process_.readAll());
}

void PipeShell::report_start_failure(QProcess::ProcessError error)
{
    // Other errors, such as a crash, are left to the finished signal, which does not come after a
    // failed start.
    if (error != QProcess::FailedToStart)
        return;
    emit data_received(tr("Unable to start %1: %2\n").arg(process_.program(), process_.errorString()).toLatin1());
    terminate(no_exit_code);
}

void PipeShell::terminate(int exit_code)
{
    // Cleared before anything is emitted, so a listener that calls stop from here finds nothing
    // left to do.
    if (!std::exchange(running_, false))
        return;
    read_output();
    // Set before the signal, because listeners read the exit code in response to it.
    exit_code_ = exit_code;
    emit command_terminated();
}
