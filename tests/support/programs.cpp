#include "support/programs.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace test_support {

ProgramResult run_program(const QString& program, const QStringList& arguments, const QString& directory,
                          std::chrono::milliseconds time_limit)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(program, arguments, QIODevice::ReadOnly);
    const bool ended = process.waitForFinished(int(time_limit.count())) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray run_python(const QString& script, const QStringList& arguments, std::chrono::milliseconds time_limit)
{
    const auto result =
        run_program("/usr/bin/python3", QStringList{"-X", "utf8", "-c", script} + arguments, {}, time_limit);
    EXPECT_EQ(result.exit_code, 0) << result.errors.constData();
    return result.output;
}

std::vector<int64_t> printed_counts(const QByteArray& output, const QByteArray& text)
{
    const auto at = output.lastIndexOf(text);
    std::vector<int64_t> counts;
    if (at < 0)
        return counts;
    for (const QByteArray& word : output.mid(at + text.size()).split('\n').value(0).simplified().split(' ')) {
        bool number = false;
        const int64_t count = word.toLongLong(&number);
        if (number)
            counts.push_back(count);
    }
    return counts;
}

int64_t printed_count(const QByteArray& output, const QByteArray& text)
{
    const std::vector<int64_t> counts = printed_counts(output, text);
    return counts.empty() ? -1 : counts.front();
}

} // namespace test_support
