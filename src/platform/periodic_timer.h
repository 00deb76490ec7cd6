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
    /// Takes the ticks so far away.
    void acknowledge();
    /// When the last tick taken away fell due, on the monotonic clock; how late a thread woke by it is the difference
    /// from now.
    int64_t last_due_ns() const { return first_due_ns_ + (ticks_taken_ - 1) * period_ns_; }

    /// `no_handle` until it is started.
    Handle handle() const { return descriptor_.handle(); }

private:
    Descriptor descriptor_;
    int64_t first_due_ns_ = 0;
    int64_t period_ns_ = 0;
    int64_t ticks_taken_ = 0;
};

} // namespace platform
