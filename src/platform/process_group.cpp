#include "platform/process_group.h"

#include <csignal>
#include <unistd.h>

namespace platform {

void ProcessGroup::kill_group()
{
    const auto leader = pid_t(processId());
    if (leader <= 0)
        return;
    // The leader goes first and by itself: just after its start it has no group yet.
    ::kill(leader, SIGKILL);
    ::kill(-leader, SIGKILL);
}

void ProcessGroup::setupChildProcess()
{
    ::setsid();
}

} // namespace platform
