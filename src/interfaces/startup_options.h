#pragma once

/// The command-line switches that change how a measurement runs.
struct ZelStartupOptions {
    bool no_realtime = false;      ///< "-nort": leave the priorities alone
    bool nice = false;             ///< "-nice": raise the real-time threads' priority in spite of "-nort"
    bool no_timebase = false;      ///< "-nomarvolin": no periodic tick; the wheel runs on the thread's time-outs
    bool use_timer_events = false; ///< "-use_timerevents": hardware notifications advance the wheel too
    bool use_timer_cpu = false;    ///< "-use_timercpu": the primary thread polls without sleeping

    /// Whether real-time threads take the time-critical priority.
    bool raises_threads() const { return !no_realtime || nice; }
};

/// Set once by `main`, before any measurement; read without a lock afterwards.
ZelStartupOptions& startup_options();
