#include "windows/action_table/row_job.h"

#include "can/can_if.h"

void ZelRowJob::measurement_starts()
{
    transmitted_ = 0;
    if (!run_wheel_)
        running_ = false; // a trigger has started a run between two measurements, which nothing drives
}

bool ZelRowJob::has_active_channel() const
{
    const ZelCanIf* interface = channel();
    return interface && interface->is_active();
}

std::unique_lock<ZelTimerWheel> ZelRowJob::lock_wheel()
{
    ZelTimerWheel* none = nullptr;
    if (const ZelCanIf* interface = channel())
        run_wheel_.compare_exchange_strong(none, interface->timer_wheel());
    ZelTimerWheel* wheel = run_wheel_;
    return wheel ? std::unique_lock(*wheel) : std::unique_lock<ZelTimerWheel>();
}

void ZelRowJob::arm(uint32_t delay_ms)
{
    const auto lock = lock_wheel();
    if (!lock || !channel())
        return;
    lock.mutex()->cancel_timer(*this);
    lock.mutex()->add_timer(*this, delay_ms);
}

void ZelRowJob::end_run()
{
    ZelTimerWheel* wheel = run_wheel_;
    if (!wheel) {
        running_ = false;
        return;
    }
    const std::scoped_lock lock(*wheel);
    running_ = false;
    wheel->cancel_timer(*this);
}

void ZelRowJob::leave_wheel()
{
    end_run();
    run_wheel_ = nullptr;
}
