/*
 * Builds the signal on the counter of an eventfd: setting it adds one, and a successful read takes
 * the whole count and leaves zero, so three sets are taken away by one reset.
 */
#include "platform/event.h"

#include <QDeadlineTimer>

#include <array>
#include <sys/eventfd.h>
#include <system_error>

ZelEvent::ZelEvent() : descriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!descriptor_)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

void ZelEvent::set()
{
    eventfd_write(handle(), 1);
}

bool ZelEvent::reset()
{
    eventfd_t count = 0;
    // The descriptor does not block, so reading a count of zero fails at once and means that
    // nothing was set.
    return eventfd_read(handle(), &count) == 0;
}

int ZelEvent::wait(int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms, Qt::PreciseTimer);
    // Another waiter may take the signal between the wake-up and the reset.
    while (!reset()) {
        // A failed wait answers -1 just as a time-out does.
        if (platform::wait_for_any(std::array{handle()}, int(deadline.remainingTime())) < 0)
            return -1;
    }
    return 0;
}
