/*
 * Lets one thread sleep on four events, a time base and a changing set of notification handles.
 * Each wait runs unlocked on a copy of the handles, so a change made meanwhile sets the service
 * event to end that wait, and the next one copies the new set.
 */
#include "interfaces/wait_set.h"

#include <algorithm>
#include <array>

namespace {

/// The handles before the notification handles stand in the order of `ZelWakeUp`.
constexpr int first_notification_position = static_cast<int>(ZelWakeUp::notification);

} // namespace

bool ZelWaitSet::add_notification_handle(platform::Handle handle)
{
    const std::lock_guard lock(mutex_);
    // Nothing to add counts as success, even when the set is full.
    if (handle == platform::no_handle || std::ranges::count(notification_handles_, handle) > 0)
        return true;
    if (notification_handles_.size() == max_notification_handles)
        return false;
    notification_handles_.push_back(handle);
    if (waiting_)
        service_event.set();
    return true;
}

void ZelWaitSet::remove_notification_handle(platform::Handle handle)
{
    std::unique_lock lock(mutex_);
    if (std::erase(notification_handles_, handle) == 0 || !waiting_)
        return;
    service_event.set();
    // Compares the count, not `waiting_`: the thread may already be in its next wait when this one
    // gets the mutex. That wait copied the list without the handle, so it need not be waited for.
    wait_ended_.wait(lock, [this, before = ended_waits_] { return ended_waits_ != before; });
}

void ZelWaitSet::clear_notification_handles()
{
    const std::lock_guard lock(mutex_);
    notification_handles_.clear();
}

ZelWakeUp ZelWaitSet::wait(platform::Handle timebase, int timeout_ms)
{
    const int position = wait_for_handles(timebase, timeout_ms);
    if (position == platform::wait_timed_out)
        return ZelWakeUp::time_out;
    // The fixed handles take positions 0 to 4, so notification handles stand at 5 to 37. A failed
    // wait is reported in the same way.
    if (position == platform::wait_failed || position >= first_notification_position)
        return ZelWakeUp::notification;

    const auto reason = static_cast<ZelWakeUp>(position);
    if (reason == ZelWakeUp::write_queue)
        write_queue_event.reset();
    else if (reason == ZelWakeUp::script_trigger)
        script_trigger_event.reset();
    else if (reason == ZelWakeUp::service)
        service_event.reset();
    return reason;
}

int ZelWaitSet::wait_for_handles(platform::Handle timebase, int timeout_ms)
{
    // The time base keeps its place even as `no_handle`, or the positions would no longer match
    // `ZelWakeUp`.
    std::array<platform::Handle, first_notification_position + max_notification_handles> handles{
        stop_event.handle(), write_queue_event.handle(), script_trigger_event.handle(), service_event.handle(),
        timebase};

    std::unique_lock lock(mutex_);
    const auto end = std::ranges::copy(notification_handles_, handles.begin() + first_notification_position).out;
    waiting_ = true;
    lock.unlock();

    const int position = platform::wait_for_any({handles.begin(), end}, timeout_ms);

    lock.lock();
    waiting_ = false;
    ++ended_waits_;
    wait_ended_.notify_all();
    return position;
}
