#pragma once

#include "platform/event.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class ZelTimerWheel;

/// A place in one of the wheel's circular chains. Alone, it is an empty chain.
class ZelTimerLink {
public:
    ZelTimerLink() = default;
    ZelTimerLink(const ZelTimerLink&) = delete;
    ZelTimerLink& operator=(const ZelTimerLink&) = delete;

private:
    friend class ZelTimerWheel;

    bool is_alone() const { return next_ == this; }
    /// Leaves its chain and becomes the last of the one that `head` starts.
    void move_to_end_of(ZelTimerLink& head);
    void unlink();

    ZelTimerLink* previous_ = this;
    ZelTimerLink* next_ = this;
};

/// A one-shot timer, owned by its user. While another thread drives the wheel, the user calls
/// `ZelTimerWheel::cancel_timer`, which waits for an `expired` in progress, before destroying the entry.
class ZelTimerEntry : private ZelTimerLink {
public:
    virtual ~ZelTimerEntry();

    /// Runs on the driving thread with the wheel locked, and may arm and cancel timers. `now` is the time of this
    /// step, `target` the time that the wheel is being advanced to.
    virtual void expired(uint32_t now, uint32_t target) = 0;

    bool is_armed() const { return wheel_.load(std::memory_order_acquire) != nullptr; }

private:
    friend class ZelTimerWheel;

    std::atomic<ZelTimerWheel*> wheel_ = nullptr; ///< while armed
    uint32_t slot_time_ = 0;
};

/// A timer that calls a function.
class ZelCallbackTimer final : public ZelTimerEntry {
public:
    explicit ZelCallbackTimer(std::function<void()> callback) : callback_(std::move(callback)) {}
    void expired(uint32_t, uint32_t) override { callback_(); }

private:
    std::function<void()> callback_;
};

/// The hashed timing wheel behind all millisecond timers of a measurement. Any thread arms and cancels; one thread
/// advances. No operation allocates or sorts. Times are in milliseconds.
class ZelTimerWheel {
public:
    explicit ZelTimerWheel(uint32_t slot_count = 1000, uint32_t start_time = 0, uint32_t tick = 1);
    ~ZelTimerWheel() { clear(); }

    /// Arms the entry, for the next tick at the earliest. An entry that is armed already stays as it is.
    void add_timer(ZelTimerEntry& entry, uint32_t delay);
    void cancel_timer(ZelTimerEntry& entry);
    /// Cancels every entry.
    void clear();

    /// Steps forward to the target and fires the entries that fall due, those of one step in the order of arming.
    /// A target in the past does nothing. Answers how many entries fired.
    std::size_t advance(uint32_t target);
    /// Armed entries keep their times.
    void set_time(uint32_t time);
    /// Needs no lock.
    uint32_t current_time() const { return current_time_.load(std::memory_order_relaxed); }
    uint32_t tick() const { return tick_; }

    /// Keeps the driver out, for `std::scoped_lock`. The lock is recursive.
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

private:
    uint32_t round_down(uint32_t time) const { return time - time % tick_; }
    ZelTimerLink& slot_of(uint32_t time) { return slots_[time / tick_ % slots_.size()]; }
    void disarm(ZelTimerEntry& entry);
    void disarm_all(ZelTimerLink& chain);
    std::size_t fire_due_entries(uint32_t now, uint32_t target);

    ZelMutex mutex_;
    const uint32_t tick_;
    std::vector<ZelTimerLink> slots_;
    ZelTimerLink due_; ///< entries of the running step that have yet to fire, so that handlers can cancel them
    std::size_t armed_count_ = 0;
    std::atomic<uint32_t> current_time_;
};
