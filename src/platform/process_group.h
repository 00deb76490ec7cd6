#pragma once

#include <QProcess>

namespace platform {

/// A child process in a session of its own: it has no terminal to prompt on, and can be ended with all its children.
class ProcessGroup : public QProcess {
public:
    using QProcess::QProcess;

    /// Ends the process and whatever it has started. Nothing when it does not run.
    void kill_group();

protected:
    void setupChildProcess() override;
};

} // namespace platform
