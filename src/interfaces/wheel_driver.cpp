/*
 * Moves the timer wheel towards the time elapsed since construction. A long gap is handed to the
 * wheel in one call, a short one is closed in single ticks with a callback between them, and the
 * target is capped first.
 */
#include "interfaces/wheel_driver.h"

#include "base/time_base.h"
#include "base/timer_wheel.h"
#include "interfaces/signal_if.h"

namespace {

constexpr int32_t most_steps_at_once = 1000;
/// A shorter gap is closed tick by tick, which lets other threads at the wheel in between.
constexpr int32_t least_steps_in_one_call = 10;
constexpr int clock_rereads = 3;

/// Right also when the millisecond counter wraps, after 49 days.
int32_t distance(uint32_t from_ms, uint32_t to_ms)
{
    // From 4294967290 to 4 gives 10. A target behind the wheel gives a negative distance, and then
    // advance() fires nothing.
    return static_cast<int32_t>(to_ms - from_ms);
}

} // namespace

ZelWheelDriver::ZelWheelDriver(const ZelSignalIf& owner, ZelTimerWheel& wheel, std::function<void()> between_ticks)
    : owner_(owner), wheel_(wheel), between_ticks_(std::move(between_ticks)), start_(current_time()),
      step_ms_(owner.is_dependent() ? int32_t(wheel.tick()) : 1)
{
}

std::size_t ZelWheelDriver::advance()
{
    const uint32_t target = bounded_target();
    const int32_t gap = distance(wheel_.current_time(), target);
    if (gap >= least_steps_in_one_call * step_ms_)
        return wheel_.advance(target);
    const auto tick = int32_t(wheel_.tick());
    std::size_t fired = 0;
    // A gap of 7 ms at a tick of 2 ms makes three steps with two callbacks between them; the last
    // 1 ms is left for a later call.
    for (int32_t left = gap; left >= tick; left -= tick) {
        if (left != gap)
            between_ticks_();
        fired += wheel_.advance(wheel_.current_time() + tick);
    }
    return fired;
}

uint32_t ZelWheelDriver::elapsed_ms() const
{
    return static_cast<uint32_t>(current_time().to_milliseconds() - start_.to_milliseconds());
}

uint32_t ZelWheelDriver::bounded_target()
{
    const uint32_t wheel_ms = wheel_.current_time();
    const int32_t limit = most_steps_at_once * step_ms_;

    uint32_t now = elapsed_ms();
    // A single reading that is too far ahead is not acted on.
    for (int reread = 0; reread < clock_rereads && distance(wheel_ms, now) > limit; ++reread)
        now = elapsed_ms();
    if (distance(wheel_ms, now) <= limit)
        return now;

    owner_.log_warning_printf("Timebase gained %u ms (time_ms=%u, ct=%u)!!!\n", now - wheel_ms, now, wheel_ms);
    // With a step of 1 ms, a wheel at 5000 and a clock at 8000 give 6000; later calls make up the
    // rest.
    return wheel_ms + limit;
}
