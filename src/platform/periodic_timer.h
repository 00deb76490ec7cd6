#pragma once

#include "platform/descriptor.h"

#include <chrono>
#include <cstdint>

namespace platform {

/// A handle that becomes readable at a fixed period of the monotonic clock, without drift.
class PeriodicTimer {
public:
    /// False when the system has no timer to give.
    bool start(std::chrono::nanoseconds first_delay, std::chrono::nanoseconds period);
    /// Takes the ticks so far away, and answers how many there were.
    int64_t acknowledge();
    /// When the earliest of the ticks that the last acknowledgement took away fell due, on the monotonic clock: the
    /// one that woke a thread waiting for the timer, however many fell due before the thread came to take them.
    int64_t earliest_taken_due_ns() const { return earliest_taken_due_ns_; }

    /// `no_handle` until it is started.
    Handle handle() const { return descriptor_.handle(); }

private:
    Descriptor descriptor_;
    int64_t first_due_ns_ = 0;
    int64_t period_ns_ = 0;
    int64_t ticks_taken_ = 0;
    int64_t earliest_taken_due_ns_ = 0;
};

} // namespace platform
