#pragma once

#include "base/timestamp.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class ZelSignalIf;
class ZelTimerWheel;

/// Keeps the timer wheel in step with the time base, on the primary interface's thread.
class ZelWheelDriver {
public:
    /// The wheel's time 0 is now. Warnings go to the log of `owner`. `between_ticks` is called, with the wheel
    /// unlocked, between the steps that close a short gap.
    ZelWheelDriver(const ZelSignalIf& owner, ZelTimerWheel& wheel, std::function<void()> between_ticks);

    /// Brings the wheel up to the present, but by at most a second. Answers how many timers fired.
    std::size_t advance();

private:
    uint32_t elapsed_ms() const;
    uint32_t bounded_target();

    const ZelSignalIf& owner_;
    ZelTimerWheel& wheel_;
    const std::function<void()> between_ticks_;
    const ZelTimestamp start_;
    const int32_t step_ms_;
};
