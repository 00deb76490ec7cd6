/*
 * Passes signal writes from any thread to one that drains them. The queue holds plain pointers,
 * with the value kept in the registration itself, so a registration must outlive its entries here.
 */
#include "interfaces/write_queue.h"

#include "interfaces/signal_registration.h"

ZelWriteQueue::ZelWriteQueue()
{
    constexpr size_t usual_most = 64;
    waiting_.reserve(usual_most);
    draining_.reserve(usual_most);
}

void ZelWriteQueue::push(ZelSignalRegistration& registration, const ZelSignalValue& value)
{
    const std::lock_guard lock(mutex_);
    registration.written_value_ = value;
    waiting_.push_back(&registration);
}

void ZelWriteQueue::drain(const Writer& write)
{
    {
        const std::lock_guard lock(mutex_);
        // Writers are held up only for the swap, and what they push during the drain waits for the
        // next one.
        draining_.swap(waiting_);
    }
    for (ZelSignalRegistration* registration : draining_)
        write(*registration, latest_value(*registration));
    draining_.clear();
}

void ZelWriteQueue::clear()
{
    const std::lock_guard lock(mutex_);
    waiting_.clear();
}

ZelSignalValue ZelWriteQueue::latest_value(const ZelSignalRegistration& registration)
{
    const std::lock_guard lock(mutex_);
    return registration.written_value_;
}
