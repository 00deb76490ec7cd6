#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

/// A call that another thread hands to an interface's real-time thread. Its user owns it and may queue it repeatedly.
class ZelRtJob {
public:
    explicit ZelRtJob(std::function<void()> function) : function_(std::move(function)) {}

    /// True from being queued until just before it runs, or until it is removed.
    bool is_pending() const { return pending_; }
    void run() const { function_(); }

private:
    friend class ZelRtJobQueue;

    std::function<void()> function_;
    std::atomic<bool> pending_ = false;
};

/// The jobs that wait for one real-time thread. A job runs outside the queue's lock, so it may arm timers and queue
/// further jobs.
class ZelRtJobQueue {
public:
    ZelRtJobQueue();

    /// Appends the job; one that is still pending moves to the end.
    void queue(ZelRtJob& job);
    /// Takes the job out, and waits if another thread is running it, so it may be deleted afterwards.
    void remove(ZelRtJob& job);
    void clear();
    size_t size() const;

    /// Runs the jobs that are waiting now, in order.
    void run_pending();

private:
    ZelRtJob* take_first();

    std::recursive_mutex run_mutex_; ///< held while a job runs
    mutable std::mutex mutex_;
    std::vector<ZelRtJob*> jobs_;
};
