#pragma once

namespace test_support {

/// A script whose 10 ms timer sets its signal "beat" at each expiry, for comparing timers with it.
constexpr char ten_millisecond_beat_script[] = R"(
    variables { msTimer t; }
    input (0, sample, event) "beat" {}
    on start { setTimer(t, 10); }
    on timer t { signalSetValueInt(beat, 1); setTimer(t, 10); }
)";

} // namespace test_support
