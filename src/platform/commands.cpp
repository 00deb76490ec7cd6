/*
 * Runs other programs through QProcess, unless a replacement function is set, which then receives
 * the commands of both entry points. The replacement is a plain global without a lock, so it has
 * to be set before other threads run commands.
 */
#include "platform/commands.h"

#include <QProcess>

namespace platform {
namespace {
CommandRunner replacement;
}

int run_command(const QString& program, const QStringList& arguments)
{
    if (replacement)
        return replacement(program, arguments);
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    // The wait ends after Qt's default of 30 seconds; a program still running then counts as
    // failed and is killed as `process` is destroyed.
    const bool ended = process.waitForFinished() && process.exitStatus() == QProcess::NormalExit;
    return ended ? process.exitCode() : command_failed;
}

bool start_detached(const QString& program, const QStringList& arguments)
{
    if (replacement)
        return replacement(program, arguments) == 0;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

void set_command_runner(CommandRunner runner)
{
    replacement = std::move(runner);
}

} // namespace platform
