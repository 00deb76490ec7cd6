#include "interfaces/signal_registrations.h"

#include "base/timer_wheel.h"
#include "interfaces/signal.h"

/// Asks for a polled signal to be read, one period after the last reading.
class ZelPollTimer : public ZelTimerEntry {
public:
    ZelPollTimer(ZelSignalRegistrations& owner, ZelSignalRegistration& registration)
        : owner_(owner), registration_(registration), period_ms_(period_for(registration.signal()->rate()))
    {
    }

    ZelSignalRegistration& registration() const { return registration_; }
    void arm(ZelTimerWheel& wheel) { wheel.add_timer(*this, period_ms_); }
    void expired(uint32_t /*now*/, uint32_t /*target*/) override { owner_.queue_poll_request(*this); }

    bool requested = false; ///< guarded by the owner's lock

private:
    static uint32_t period_for(int rate_ms)
    {
        constexpr int shortest_ms = 10;
        constexpr int default_ms = 1000;
        return rate_ms < shortest_ms ? default_ms : rate_ms;
    }

    ZelSignalRegistrations& owner_;
    ZelSignalRegistration& registration_;
    const uint32_t period_ms_;
};

ZelSignalRegistrations::ZelSignalRegistrations(std::function<void()> wake) : wake_(std::move(wake)) {}

ZelSignalRegistrations::~ZelSignalRegistrations()
{
    release();
}

std::vector<ZelSignalRegistration*> ZelSignalRegistrations::all() const
{
    const std::lock_guard lock(mutex_);
    std::vector<ZelSignalRegistration*> list;
    for (const auto& registration : registrations_)
        list.push_back(registration.get());
    return list;
}

int ZelSignalRegistrations::add_consumer(std::shared_ptr<ZelSignalConsumer> consumer)
{
    ZelSignal* signal = consumer ? consumer->signal() : nullptr;
    if (!signal || !signal->is_defined())
        return -1;

    if (ZelSignalRegistration* registration = signal->registration())
        registration->add_consumer(std::move(consumer));
    else
        add_registration(*signal, std::move(consumer));
    return 0;
}

void ZelSignalRegistrations::add_registration(ZelSignal& signal, std::shared_ptr<ZelSignalConsumer> first_consumer)
{
    std::unique_lock lock(mutex_);
    ZelSignalRegistration& registration = *registrations_.emplace_back(std::make_unique<ZelSignalRegistration>(signal));
    registration.add_consumer(std::move(first_consumer));
    ++count_;
    if (!signal.is_input() || signal.mode() != ZelSignalMode::polling)
        return;

    ZelPollTimer& timer = *poll_timers_.emplace_back(std::make_unique<ZelPollTimer>(*this, registration));
    ZelTimerWheel* wheel = wheel_;
    lock.unlock(); // the wheel's lock comes first
    if (wheel)
        timer.arm(*wheel);
}

void ZelSignalRegistrations::release()
{
    for (const auto& timer : poll_timers_) {
        if (timer->is_armed())
            wheel_->cancel_timer(*timer);
    }
    wheel_ = nullptr;
    requests_.clear();
    poll_timers_.clear();
    registrations_.clear();
    count_ = 0;
}

void ZelSignalRegistrations::start_polling(ZelTimerWheel& wheel)
{
    const std::lock_guard wheel_lock(wheel);
    const std::lock_guard lock(mutex_);
    wheel_ = &wheel;
    requests_.reserve(poll_timers_.size());
    serving_.reserve(poll_timers_.size());
    for (const auto& timer : poll_timers_)
        timer->arm(wheel);
}

void ZelSignalRegistrations::queue_poll_request(ZelPollTimer& timer)
{
    {
        const std::lock_guard lock(mutex_);
        if (!std::exchange(timer.requested, true))
            requests_.push_back(&timer);
    }
    wake_();
}

void ZelSignalRegistrations::serve_poll_requests(const Poll& poll)
{
    {
        const std::lock_guard lock(mutex_);
        serving_.swap(requests_);
        for (ZelPollTimer* timer : serving_)
            timer->requested = false;
    }
    for (ZelPollTimer* timer : serving_) {
        if (timer->registration().signal() && poll(timer->registration()))
            timer->arm(*wheel_);
    }
    serving_.clear();
}
