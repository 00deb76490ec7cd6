#pragma once

#include <cstdint>

namespace platform {

/// Nanoseconds on the monotonic clock, from an arbitrary origin.
int64_t monotonic_ns();

} // namespace platform

/// Suspends the calling thread; returns at once for a time below 1.
void sleep_ms(int ms);
