#include "logging/frames/log_requests.h"

#include "interfaces/signal_if.h"

void LogRequests::set_signal_if(ZelSignalIf* signal_if)
{
    std::unique_lock lock(mutex_);
    ZelSignalIf* former = signal_if_.exchange(signal_if);
    const bool job_was_queued = std::exchange(job_was_queued_, false);
    pending_ = {};
    any_ = false;
    lock.unlock();

    // An interface that was never asked anything, such as a reader's, may be gone already.
    if (job_was_queued)
        former->remove_rt_job(job_);
}

void LogRequests::add(Request request)
{
    const std::lock_guard lock(mutex_);
    if (!signal_if())
        return;
    if (request != Request::none && pending_.back() != request) {
        pending_ = {pending_.back(), request};
        any_ = true;
    }
    job_was_queued_ = true;
    signal_if()->queue_rt_job(job_);
}

LogRequests::Pending LogRequests::take()
{
    const std::lock_guard lock(mutex_);
    any_ = false;
    return std::exchange(pending_, {});
}
