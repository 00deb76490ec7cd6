#pragma once

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <vector>

namespace test_support {

struct ProgramResult {
    int exit_code = -1; ///< -1 when the program did not start, crashed or hung
    QByteArray output;
    QByteArray errors;
};

/// The longest that a program may run before it counts as hung
constexpr std::chrono::milliseconds usual_time_limit{200'000};

/// Runs a program to its end, without a shell.
ProgramResult run_program(const QString& program, const QStringList& arguments, const QString& directory = {},
                          std::chrono::milliseconds time_limit = usual_time_limit);

/// Runs a script in the system's Python, where the independent checkers are installed, and returns what it printed.
/// A script that fails, fails the test.
QByteArray run_python(const QString& script, const QStringList& arguments = {},
                      std::chrono::milliseconds time_limit = usual_time_limit);

/// The numbers that a program printed after the text, on the line of its last.
std::vector<int64_t> printed_counts(const QByteArray& output, const QByteArray& text);
/// The first of them, or -1 when there is none.
int64_t printed_count(const QByteArray& output, const QByteArray& text);

} // namespace test_support
