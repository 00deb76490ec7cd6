#pragma once

#include "interfaces/signal_registration.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ZelPollTimer;
class ZelTimerWheel;

/// The registrations of one interface during one measurement, with the timers of those that are polled.
///
/// A poll timer expires on the thread that drives the wheel and only leaves a request, which the interface's own thread
/// serves.
class ZelSignalRegistrations {
public:
    /// Reads a registration's signal; answers whether to poll it again.
    using Poll = std::function<bool(ZelSignalRegistration&)>;

    /// `wake` makes the interface's thread call `serve_poll_requests`.
    explicit ZelSignalRegistrations(std::function<void()> wake);
    ~ZelSignalRegistrations();

    /// A copy of the list, in order of creation. Any thread.
    std::vector<ZelSignalRegistration*> all() const;
    /// Takes no lock. During a measurement the list only grows.
    std::size_t count() const { return count_; }

    /// Answers -1 when the consumer's signal is missing or undefined. Also possible while the thread runs.
    int add_consumer(std::shared_ptr<ZelSignalConsumer> consumer);
    /// Deletes all registrations. No real-time thread may run.
    void release();

    /// Arms every poll timer that is not armed, and from now on those of new registrations.
    void start_polling(ZelTimerWheel& wheel);
    void serve_poll_requests(const Poll& poll);

private:
    friend class ZelPollTimer;

    void add_registration(ZelSignal& signal, std::shared_ptr<ZelSignalConsumer> first_consumer);
    void queue_poll_request(ZelPollTimer& timer);

    const std::function<void()> wake_;

    mutable std::mutex mutex_;
    ZelTimerWheel* wheel_ = nullptr; ///< set while polling
    std::vector<std::unique_ptr<ZelSignalRegistration>> registrations_;
    std::atomic<std::size_t> count_ = 0;
    std::vector<std::unique_ptr<ZelPollTimer>> poll_timers_;
    std::vector<ZelPollTimer*> requests_;
    std::vector<ZelPollTimer*> serving_; ///< the interface's thread alone uses it
};
