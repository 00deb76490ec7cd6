#pragma once

#include <chrono>
#include <memory>

/// The time on which the engine paces playback and live sources, in seconds. Tests put a clock of their own in.
class ZelVideoClock {
public:
    virtual ~ZelVideoClock() = default;

    /// Any origin; it only has to grow.
    virtual double now() const = 0;
    /// How long the worker really waits before it looks at the clock again, when the next frame is due in `seconds`.
    virtual std::chrono::nanoseconds wait_for(double seconds) const = 0;

    /// The steady clock of the machine.
    static std::shared_ptr<ZelVideoClock> system();
};
