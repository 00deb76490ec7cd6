/*
 * Reads the steady clock, which changes of the system time do not move, and suspends the calling
 * thread.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

int64_t platform::monotonic_ns()
{
    return std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
