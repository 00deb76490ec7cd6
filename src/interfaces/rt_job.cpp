#include "interfaces/rt_job.h"

ZelRtJobQueue::ZelRtJobQueue()
{
    // Jobs are queued from real-time threads, which should not have to allocate.
    constexpr size_t usual_most = 32;
    jobs_.reserve(usual_most);
}

void ZelRtJobQueue::queue(ZelRtJob& job)
{
    const std::lock_guard lock(mutex_);
    std::erase(jobs_, &job);
    jobs_.push_back(&job);
    job.pending_ = true;
}

void ZelRtJobQueue::remove(ZelRtJob& job)
{
    const std::lock_guard not_running(run_mutex_);
    const std::lock_guard lock(mutex_);
    std::erase(jobs_, &job);
    job.pending_ = false;
}

void ZelRtJobQueue::clear()
{
    const std::lock_guard lock(mutex_);
    for (ZelRtJob* job : jobs_)
        job->pending_ = false;
    jobs_.clear();
}

size_t ZelRtJobQueue::size() const
{
    const std::lock_guard lock(mutex_);
    return jobs_.size();
}

void ZelRtJobQueue::run_pending()
{
    // Counted, so that a job that queues itself again cannot keep the thread here.
    for (size_t left = size(); left > 0; --left) {
        const std::lock_guard running(run_mutex_);
        if (const ZelRtJob* job = take_first())
            job->run();
    }
}

ZelRtJob* ZelRtJobQueue::take_first()
{
    const std::lock_guard lock(mutex_);
    if (jobs_.empty())
        return nullptr;
    ZelRtJob* job = jobs_.front();
    jobs_.erase(jobs_.begin());
    job->pending_ = false;
    return job;
}
