#pragma once

#include <cstdint>
#include <limits>

/// A thread of real-time priority wakes on the processor that it last ran on, and waits there for any thread of normal
/// policy that holds the processor in the kernel, which a kernel without preemption lets run for milliseconds. Such
/// threads gather on the timer thread's processor: the timers of idle processors move to one that is awake, as the
/// timer thread keeps its own every millisecond, and the threads they wake start there, the kernel's housekeeping
/// among them. This notices a tick that woke the thread that late, after which the thread moves to another processor,
/// at most once in a while, so that a machine busy everywhere does not have it wander.
class ZelLateTickGuard {
public:
    /// After a wake-up by the timer that took away ticks, the earliest of which fell due at `due_ns`: however many fell
    /// due since, the thread came that late.
    bool is_move_due(int64_t due_ns, int64_t now_ns)
    {
        if (now_ns - due_ns < late_ns || now_ns - last_move_ns_ < least_stay_ns)
            return false;
        last_move_ns_ = now_ns;
        return true;
    }

    /// Ten times as late as a tick on a processor that nothing else holds
    static constexpr int64_t late_ns = 200'000;
    static constexpr int64_t least_stay_ns = 100'000'000;

private:
    int64_t last_move_ns_ = std::numeric_limits<int64_t>::min() / 2;
};
