/*
 * Closes owned descriptors and waits for several at once with a single poll call, whose results
 * are searched in the caller's order, so that earlier handles win when more than one is ready.
 */
#include "platform/descriptor.h"

#include <QDeadlineTimer>

#include <array>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, no_handle);
    }
    return *this;
}

bool Descriptor::close()
{
    // The member is cleared before the call, so that a failed close is never repeated on a number
    // the system may have given out again.
    return handle_ == no_handle || ::close(std::exchange(handle_, no_handle)) == 0;
}

int wait_for_any(std::span<const Handle> handles, int timeout_ms)
{
    if (handles.size() > max_wait_handles)
        return wait_failed;
    std::array<pollfd, max_wait_handles> entries;
    for (std::size_t i = 0; i < handles.size(); ++i)
        entries[i] = {.fd = handles[i], .events = POLLIN, .revents = 0};

    const QDeadlineTimer deadline(timeout_ms, Qt::PreciseTimer);
    while (poll(entries.data(), handles.size(), timeout_ms) < 0) {
        if (errno != EINTR)
            return wait_failed;
        // Only the rest of the time is waited after a signal; without a limit the deadline answers
        // -1, which poll again takes as forever.
        timeout_ms = int(deadline.remainingTime());
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (entries[i].revents != 0)
            return int(i);
    }
    return wait_timed_out;
}

} // namespace platform
