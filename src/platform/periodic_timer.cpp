#include "platform/periodic_timer.h"

#include "platform/clock.h"

#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

namespace {

timespec to_timespec(std::chrono::nanoseconds time)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time);
    return {seconds.count(), (time - seconds).count()};
}

} // namespace

bool PeriodicTimer::start(std::chrono::nanoseconds first_delay, std::chrono::nanoseconds period)
{
    // Fixed before the system calls, whose duration would otherwise shift every tick.
    const auto first_tick = std::chrono::nanoseconds(monotonic_ns()) + first_delay;
    const itimerspec schedule{to_timespec(period), to_timespec(first_tick)};

    first_due_ns_ = first_tick.count();
    period_ns_ = period.count();
    ticks_taken_ = 0;
    earliest_taken_due_ns_ = 0;
    descriptor_ = Descriptor(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
    if (descriptor_ && timerfd_settime(handle(), TFD_TIMER_ABSTIME, &schedule, nullptr) != 0)
        descriptor_.close();
    return bool(descriptor_);
}

int64_t PeriodicTimer::acknowledge()
{
    uint64_t ticks = 0;
    if (read(handle(), &ticks, sizeof ticks) != sizeof ticks || ticks == 0)
        return 0;
    earliest_taken_due_ns_ = first_due_ns_ + ticks_taken_ * period_ns_;
    ticks_taken_ += int64_t(ticks);
    return int64_t(ticks);
}

} // namespace platform
