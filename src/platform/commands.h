#pragma once

// Other programs, started in the current directory and without a shell.

#include <QStringList>

#include <functional>

namespace platform {

constexpr int command_failed = -1;

/// Runs a program to its end and answers its exit code; `command_failed` when it does not start, crashes or hangs.
int run_command(const QString& program, const QStringList& arguments);

/// Starts a program and does not wait for it. False when it does not start.
bool start_detached(const QString& program, const QStringList& arguments);

/// Stands in for both of the above and answers an exit code.
using CommandRunner = std::function<int(const QString& program, const QStringList& arguments)>;

/// Lets a test record commands in place of running them. An empty function restores the real thing.
void set_command_runner(CommandRunner runner);

} // namespace platform
