#pragma once

#include "base/timer_wheel.h"
#include "interfaces/rt_job.h"
#include "interfaces/wait_set.h"
#include "interfaces/write_queue.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

class ZelSignalIf;

namespace platform {
class PeriodicTimer;
}

/// The real-time thread of an interface, and the queues through which other threads give it work. The thread may
/// also carry the work of interfaces that start none of their own, its passengers.
class ZelRtThread {
public:
    explicit ZelRtThread(ZelSignalIf& owner);
    ~ZelRtThread();

    /// False when the system has no thread to give; then nothing runs.
    bool start();
    /// Asks the thread to end and waits for it; false when it is still running after five times the stop wait.
    bool stop();
    /// Ends the thread, however long that takes.
    void join();
    bool is_running() const { return carrier().running_; }
    bool is_stopping() const { return carrier().stopping_; }
    platform::Handle stop_handle() const { return carrier().wait_set_.stop_event.handle(); }
    /// Takes the stop request of the last measurement back.
    void withdraw_stop_request();

    /// Makes this a passenger of that thread, which has not started yet, until either of them is stopped.
    void ride_on(ZelRtThread& carrier);
    /// Sets one of the wait set's events, on the thread that does this interface's work.
    void wake(ZelEvent ZelWaitSet::*event) { (carrier().wait_set_.*event).set(); }

    ZelWaitSet& wait_set() { return wait_set_; }
    ZelRtJobQueue& jobs() { return jobs_; }
    ZelWriteQueue& write_queue() { return write_queue_; }

    void set_wait_timeout(std::chrono::milliseconds timeout) { wait_timeout_ms_ = int(timeout.count()); }
    void set_fast_poll_count(int count) { fast_poll_count_ = count; }
    void set_stop_wait(std::chrono::milliseconds wait) { stop_wait_ms_ = int(wait.count()); }

    void request_reconnect();
    void schedule_reconnect(ZelTimerWheel& wheel, uint32_t delay_ms);
    void cancel_reconnect();

private:
    ZelRtThread& carrier() const { return *carrier_; }
    void drop_passengers();
    void request_stop();
    bool keeps_time() const;
    bool polls_without_sleeping() const;

    void run();
    /// True when the thread has real-time priority.
    bool apply_scheduling() const;
    void start_timebase(platform::PeriodicTimer& timebase) const;
    int next_timeout_ms(bool has_timebase);
    void serve(ZelWakeUp reason);
    void serve_all_behind(ZelWakeUp served);
    void serve_hooks_of_expired_timers();

    /// Runs a step for this thread's own interface and for each passenger.
    void for_all_aboard(void (ZelRtThread::*step)());
    void write_queued_values();
    void process_script_triggers();
    void process_service_requests();
    bool poll_signal(ZelSignalRegistration& registration);
    void start_communication();
    void stop_communication();
    void reconnect();

    ZelSignalIf& owner_;
    std::atomic<ZelRtThread*> carrier_ = this;
    std::vector<ZelRtThread*> passengers_;
    ZelWaitSet wait_set_;
    ZelRtJobQueue jobs_;
    ZelWriteQueue write_queue_;
    ZelCallbackTimer reconnect_timer_{[this] { request_reconnect(); }};

    std::atomic<int> wait_timeout_ms_ = 1000;
    std::atomic<int> fast_poll_count_ = 0;
    int stop_wait_ms_ = 1000;
    std::atomic<bool> reconnect_due_ = false;
    std::atomic<bool> stopping_ = false;
    std::atomic<bool> running_ = false;
    ZelEvent stopped_event_;
    std::thread thread_;
};
