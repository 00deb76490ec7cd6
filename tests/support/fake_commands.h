#pragma once

#include "platform/commands.h"

#include <vector>

namespace test_support {

/// While it lives, external commands are recorded and not run.
class FakeCommands {
public:
    FakeCommands()
    {
        platform::set_command_runner([this](const QString& program, const QStringList& arguments) {
            recorded.push_back(QStringList{program} + arguments);
            return exit_code;
        });
    }
    ~FakeCommands() { platform::set_command_runner({}); }
    FakeCommands(const FakeCommands&) = delete;
    FakeCommands& operator=(const FakeCommands&) = delete;

    int exit_code = 0;
    /// Each is the program followed by its arguments.
    std::vector<QStringList> recorded;
};

} // namespace test_support
