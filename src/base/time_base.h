#pragma once

#include "base/timestamp.h"

/// The time since the program first asked for it, on the monotonic clock.
ZelTimestamp current_time();

/// Answers nanoseconds from any origin.
using TimeSource = int64_t (*)();

/// Lets a test drive `current_time`, which then answers the source's own reading. Null restores the real clock.
void set_time_source(TimeSource source);
