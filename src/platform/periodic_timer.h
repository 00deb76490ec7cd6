#pragma once

#include "platform/descriptor.h"

#include <chrono>

namespace platform {

/// A handle that becomes readable at a fixed period of the monotonic clock, without drift.
class PeriodicTimer {
public:
    /// False when the system has no timer to give.
    bool start(std::chrono::nanoseconds first_delay, std::chrono::nanoseconds period);
    /// Takes the ticks so far away.
    void acknowledge();

    /// `no_handle` until it is started.
    Handle handle() const { return descriptor_.handle(); }

private:
    Descriptor descriptor_;
};

} // namespace platform
