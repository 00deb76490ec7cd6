#include "platform/process_alive.h"

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace platform {

bool process_alive(qint64 id)
{
    if (id <= 0 || pid_t(id) != id)
        return false;
    // No signal is sent: only whether it could be. A process of another user cannot be signalled, but it runs.
    return ::kill(pid_t(id), 0) == 0 || errno == EPERM;
}

} // namespace platform
