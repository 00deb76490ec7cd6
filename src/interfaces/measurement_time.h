#pragma once

#include "base/timestamp.h"

class ZelTimerWheel;

// Any thread may read these clocks.

/// The time since the start of the measurement in whole milliseconds, as the timer wheel has it. It stands still
/// between measurements, and is 0 before the first.
ZelTimestamp get_measurement_time();

/// What `current_time` read when the latest measurement started. Subtract it for microsecond time stamps.
ZelTimestamp measurement_start_time();

/// For the start of a measurement: sets the wheel to 0 and makes it and this moment the origin of both clocks.
void start_measurement_clock(ZelTimerWheel& wheel);
/// To be called before a wheel that was given to `start_measurement_clock` is deleted.
void release_measurement_clock(const ZelTimerWheel& wheel);
