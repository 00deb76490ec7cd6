#pragma once

#include "platform/event.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

/// Why a real-time thread woke. When several reasons hold, the first of this list is served.
enum class ZelWakeUp { stop, write_queue, script_trigger, service, timebase, notification, time_out };

/// Everything that a real-time thread sleeps on. One thread waits; any thread may do the rest.
class ZelWaitSet {
public:
    /// An interface's own handle and those of 32 connected to it.
    static constexpr size_t max_notification_handles = 33;

    /// Stays set until the next start, so that every wait on the way out sees it.
    ZelEvent stop_event;
    ZelEvent write_queue_event;
    ZelEvent script_trigger_event;
    ZelEvent service_event;

    /// False when the set is full.
    bool add_notification_handle(platform::Handle handle);
    /// Returns when no wait includes the handle any more.
    void remove_notification_handle(platform::Handle handle);
    /// For when no thread waits.
    void clear_notification_handles();

    /// Resets the event that it reports, except the stop event. `timebase` may be `no_handle`.
    ZelWakeUp wait(platform::Handle timebase, int timeout_ms);

private:
    int wait_for_handles(platform::Handle timebase, int timeout_ms);

    std::mutex mutex_;
    std::condition_variable wait_ended_;
    std::vector<platform::Handle> notification_handles_;
    bool waiting_ = false;
    uint64_t ended_waits_ = 0;
};
