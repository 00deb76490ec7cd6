#pragma once

#include <QByteArray>
#include <QStringList>

namespace test_support {

struct ProgramResult {
    int exit_code = -1; ///< -1 when the program did not start, crashed or hung
    QByteArray output;
    QByteArray errors;
};

/// Runs a program to its end, without a shell.
ProgramResult run_program(const QString& program, const QStringList& arguments, const QString& directory = {});

/// Runs a script in the system's Python, where the independent checkers are installed, and returns what it printed.
/// A script that fails, fails the test.
QByteArray run_python(const QString& script, const QStringList& arguments = {});

} // namespace test_support
