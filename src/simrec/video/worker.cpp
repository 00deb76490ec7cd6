#include "simrec/video/worker.h"

void ZelVideoWorker::start(Idle idle)
{
    idle_ = std::move(idle);
    {
        const std::scoped_lock lock(mutex_);
        quit_ = false;
        running_ = true;
    }
    thread_ = std::thread([this] { loop(); });
}

void ZelVideoWorker::finish()
{
    if (!thread_.joinable())
        return;
    {
        const std::scoped_lock lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
    const std::scoped_lock lock(mutex_);
    running_ = false;
}

int ZelVideoWorker::run(const std::function<int()>& task)
{
    asking_.fetch_add(1, std::memory_order_relaxed);
    std::unique_lock lock(mutex_);
    asking_.fetch_sub(1, std::memory_order_relaxed);
    if (!running_ || quit_)
        return task();
    // Behind another caller's task; where the worker ends meanwhile, it takes no further one.
    done_.wait(lock, [this] { return task_ == nullptr || quit_; });
    if (quit_)
        return task();
    Task waiting{task};
    task_ = &waiting;
    wake_.notify_all();
    done_.wait(lock, [&waiting] { return waiting.done; });
    --unanswered_;
    wake_.notify_all();
    return waiting.result;
}

void ZelVideoWorker::wait(std::unique_lock<std::mutex>& lock, std::chrono::nanoseconds time)
{
    wake_.wait_for(lock, time, [this] { return interrupted(); });
}

void ZelVideoWorker::wait(std::unique_lock<std::mutex>& lock)
{
    wake_.wait(lock, [this] { return interrupted(); });
}

void ZelVideoWorker::loop()
{
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (task_) {
            run_task();
            continue;
        }
        // While playing is late, or memory is made ready, the steps of `idle` follow one another without a wait, which
        // would keep a thread that asks for the lock from it until they end, or one whose task is done from its
        // result: that thread goes first.
        if (asked() || unanswered_ > 0) {
            wake_.wait(lock, [this] { return interrupted() || (!asked() && unanswered_ == 0); });
            continue;
        }
        idle_(lock);
    }
    // A task that came with the end runs all the same, so that its caller does not wait for ever.
    if (task_)
        run_task();
}

void ZelVideoWorker::run_task()
{
    task_->result = task_->work();
    task_->done = true;
    task_ = nullptr;
    ++unanswered_;
    done_.notify_all();
}
