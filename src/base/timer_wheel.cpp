#include "base/timer_wheel.h"

#include <algorithm>

void ZelTimerLink::move_to_end_of(ZelTimerLink& head)
{
    unlink();
    previous_ = head.previous_;
    next_ = &head;
    previous_->next_ = this;
    head.previous_ = this;
}

void ZelTimerLink::unlink()
{
    previous_->next_ = next_;
    next_->previous_ = previous_;
    previous_ = next_ = this;
}

ZelTimerEntry::~ZelTimerEntry()
{
    if (ZelTimerWheel* wheel = wheel_.load())
        wheel->cancel_timer(*this);
}

ZelTimerWheel::ZelTimerWheel(uint32_t slot_count, uint32_t start_time, uint32_t tick)
    : tick_(std::max(tick, 1u)), slots_(std::max(slot_count, 1u)), current_time_(round_down(start_time))
{
}

void ZelTimerWheel::add_timer(ZelTimerEntry& entry, uint32_t delay)
{
    const std::scoped_lock lock(mutex_);
    if (entry.is_armed())
        return;
    entry.slot_time_ = current_time() + std::max(round_down(delay), tick_);
    entry.move_to_end_of(slot_of(entry.slot_time_));
    entry.wheel_.store(this, std::memory_order_release);
    ++armed_count_;
}

void ZelTimerWheel::cancel_timer(ZelTimerEntry& entry)
{
    const std::scoped_lock lock(mutex_);
    if (entry.wheel_.load() == this)
        disarm(entry);
}

void ZelTimerWheel::clear()
{
    const std::scoped_lock lock(mutex_);
    disarm_all(due_);
    for (ZelTimerLink& slot : slots_)
        disarm_all(slot);
}

std::size_t ZelTimerWheel::advance(uint32_t target)
{
    const std::scoped_lock lock(mutex_);
    target = round_down(target);
    std::size_t fired = 0;
    // The signed distance keeps the wheel going where the 32-bit time wraps, after 49 days.
    while (int32_t(target - current_time()) > 0) {
        const uint32_t now = armed_count_ == 0 ? target : current_time() + tick_;
        current_time_.store(now, std::memory_order_relaxed);
        fired += fire_due_entries(now, target);
    }
    return fired;
}

void ZelTimerWheel::set_time(uint32_t time)
{
    const std::scoped_lock lock(mutex_);
    current_time_ = round_down(time);
}

void ZelTimerWheel::disarm(ZelTimerEntry& entry)
{
    entry.unlink();
    --armed_count_;
    entry.wheel_.store(nullptr, std::memory_order_release);
}

void ZelTimerWheel::disarm_all(ZelTimerLink& chain)
{
    while (!chain.is_alone())
        disarm(static_cast<ZelTimerEntry&>(*chain.next_));
}

std::size_t ZelTimerWheel::fire_due_entries(uint32_t now, uint32_t target)
{
    std::size_t fired = 0;
    ZelTimerLink& slot = slot_of(now);
    for (ZelTimerLink* link = slot.next_; link != &slot;) {
        auto& entry = static_cast<ZelTimerEntry&>(*std::exchange(link, link->next_));
        if (entry.slot_time_ == now)
            entry.move_to_end_of(due_);
    }
    while (!due_.is_alone()) {
        auto& entry = static_cast<ZelTimerEntry&>(*due_.next_);
        disarm(entry);
        entry.expired(now, target);
        ++fired;
    }
    return fired;
}
