#include "interfaces/measurement_time.h"

#include "base/time_base.h"
#include "base/timer_wheel.h"

#include <atomic>

namespace {

std::atomic<const ZelTimerWheel*> measurement_wheel = nullptr;
std::atomic<int64_t> start_time_us = 0;

} // namespace

ZelTimestamp get_measurement_time()
{
    const ZelTimerWheel* wheel = measurement_wheel;
    return ZelTimestamp::from_milliseconds(wheel ? wheel->current_time() : 0);
}

ZelTimestamp measurement_start_time()
{
    return ZelTimestamp::from_microseconds(start_time_us);
}

void start_measurement_clock(ZelTimerWheel& wheel)
{
    wheel.set_time(0);
    measurement_wheel = &wheel;
    start_time_us = current_time().to_microseconds();
}

void release_measurement_clock(const ZelTimerWheel& wheel)
{
    const ZelTimerWheel* expected = &wheel;
    measurement_wheel.compare_exchange_strong(expected, nullptr);
}
