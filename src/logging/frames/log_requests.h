#pragma once

#include "interfaces/rt_job.h"

#include <array>

class ZelSignalIf;

/// Carries the requests to start and stop logging from any thread to an interface's real-time thread, in order.
class LogRequests {
public:
    enum class Request { none, start, stop };
    /// The older one first. A request that is repeated moves to the end.
    using Pending = std::array<Request, 2>;

    /// `serve` runs on the real-time thread after a request, and is to `take` them.
    explicit LogRequests(std::function<void()> serve) : job_(std::move(serve)) {}

    ZelSignalIf* signal_if() const { return signal_if_; }
    /// Withdraws what was asked of the former interface.
    void set_signal_if(ZelSignalIf* signal_if);

    /// Does nothing without an interface.
    void add(Request request);
    /// Has `serve` run without a request.
    void wake() { add(Request::none); }
    bool any() const { return any_; }
    Pending take();
    /// Drops the requests, and waits for a `serve` in progress: the caller holds no lock that it takes.
    void withdraw() { set_signal_if(signal_if_); }

private:
    std::mutex mutex_;
    ZelRtJob job_;
    std::atomic<ZelSignalIf*> signal_if_ = nullptr;
    bool job_was_queued_ = false;
    Pending pending_{};
    std::atomic<bool> any_ = false;
};
