#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/// A thread that does its own work in `idle` and runs the tasks that other threads hand it in between, one at a time,
/// while they wait for the result.
class ZelVideoWorker {
public:
    /// Called with the lock held whenever no task waits; it does a piece of work or waits through `wait`.
    using Idle = std::function<void(std::unique_lock<std::mutex>& lock)>;

    ZelVideoWorker() = default;
    ~ZelVideoWorker() { finish(); }
    ZelVideoWorker(const ZelVideoWorker&) = delete;
    ZelVideoWorker& operator=(const ZelVideoWorker&) = delete;

    void start(Idle idle);
    /// Ends the thread, once a running task or idle step is done.
    void finish();
    /// Runs the task on the worker, with the lock held, and answers its result. From any other thread.
    int run(const std::function<int()>& task);
    /// For `idle`: true once the worker is to end or a task waits.
    bool interrupted() const { return quit_ || task_; }
    /// From any thread, also while `idle` holds the lock: true while another thread waits to hand over a task, so that
    /// a long read in `idle` can stop and let it run.
    bool asked() const { return asking_.load(std::memory_order_relaxed) > 0; }
    /// For waits in `idle`, which `run` and `finish` end.
    void wait(std::unique_lock<std::mutex>& lock, std::chrono::nanoseconds time);
    void wait(std::unique_lock<std::mutex>& lock);

private:
    void loop();

    Idle idle_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    struct Task {
        const std::function<int()>& work;
        int result = 0;
        bool done = false;
    };
    void run_task();

    Task* task_ = nullptr;
    int unanswered_ = 0; ///< tasks done whose callers have not taken their results yet
    std::atomic<int> asking_ = 0;
    bool quit_ = false;
    /// From `start` until `finish` has joined the thread, under the lock: callers of `run` read it, never the thread
    /// object, which `start` and `finish` change outside the lock.
    bool running_ = false;
    std::thread thread_;
};
