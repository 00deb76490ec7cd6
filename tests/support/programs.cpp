#include "support/programs.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace test_support {

ProgramResult run_program(const QString& program, const QStringList& arguments, const QString& directory)
{
    constexpr int time_limit_ms = 200'000;
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments, QIODevice::ReadOnly);
    const bool ended = process.waitForFinished(time_limit_ms) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray run_python(const QString& script, const QStringList& arguments)
{
    const auto result = run_program("/usr/bin/python3", QStringList{"-X", "utf8", "-c", script} + arguments);
    EXPECT_EQ(result.exit_code, 0) << result.errors.constData();
    return result.output;
}

} // namespace test_support
