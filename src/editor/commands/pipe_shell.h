#pragma once

#include "platform/process_group.h"

/// A program to run in the current directory. No shell sees its arguments.
struct PipeCommand {
    QString program;
    QStringList arguments{};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    /// When set it takes the standard output, and only the error output is reported.
    QString output_file{};

    /// A line as the user typed it, with wildcards, quotes and pipes.
    static PipeCommand through_shell(const QString& line) { return {"/bin/sh", {"-c", line}}; }
};

/// Runs one command without blocking and reports its output. Destroying it ends the command silently.
class PipeShell : public QObject {
    Q_OBJECT

public:
    /// The exit code of a command that was stopped, crashed or did not start.
    static constexpr int no_exit_code = -1;

    explicit PipeShell(const PipeCommand& command, QObject* parent = nullptr);
    ~PipeShell() override;

    int exit_code() const { return exit_code_; }

public slots:
    void start();
    /// Ends the command and everything that it has started.
    void stop();

signals:
    void data_received(const QByteArray& data);
    /// Once, after the last output.
    void command_terminated();

private:
    void read_output();
    void report_start_failure(QProcess::ProcessError error);
    void terminate(int exit_code);

    platform::ProcessGroup process_;
    bool running_ = false;
    int exit_code_ = no_exit_code;
};
