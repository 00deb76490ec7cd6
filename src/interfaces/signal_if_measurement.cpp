// ZelSignalIf: the measurement steps, the real-time thread and broken connections.

#include "interfaces/signal_if.h"

#include "interfaces/rt_thread.h"
#include "interfaces/runtime_events.h"
#include "interfaces/runtime_host.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_list.h"

#include <algorithm>
#include <limits>

namespace {

// Codes without a text of their own end as "Unknown". A positive code can get here too: 7 lies
// above `communication_no_value_yet` and so counts as a failure.
QString failure_reason(int code)
{
    switch (code) {
    case communication_timeout: return ZelSignalIf::tr("Timeout");
    case communication_protocol_error: return ZelSignalIf::tr("Protocol error");
    case communication_internal_error: return ZelSignalIf::tr("Internal error");
    case communication_device_busy: return ZelSignalIf::tr("Device busy");
    case communication_access_denied: return ZelSignalIf::tr("Access denied");
    case communication_invalid_address: return ZelSignalIf::tr("Invalid address");
    default: return ZelSignalIf::tr("Unknown");
    }
}

// Expects a positive number, which `set_reconnect_time` ensures. The multiplication happens in 64
// bits and the result is capped: 30 gives 30000, while 3000000 would give 3000000000 and becomes
// 2147483647.
uint32_t to_wheel_delay(int seconds)
{
    const std::chrono::milliseconds delay = std::chrono::seconds(seconds);
    return uint32_t(std::min<int64_t>(delay.count(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// The wheel is borrowed, not owned. It has to outlive `stop`, which still clears it through this
// pointer.
void ZelSignalIf::set_timer_wheel(ZelTimerWheel* wheel, bool primary)
{
    timer_wheel_ = wheel;
    primary_ = primary;
}

void ZelSignalIf::discard_queued_work()
{
    script_host_->clear_pending_triggers();
    clear_rt_jobs();
}

int ZelSignalIf::start_measurement()
{
    // This must come before an override opens its connection: until the request is withdrawn
    // `is_stopping` stays true, and a protocol waiting for an answer would give up at once.
    thread_->withdraw_stop_request();
    for (ZelSignal* signal : *signal_list_)
        signal->clear_change();
    if (is_primary() && !is_dependent())
        log_info_printf("Performance Counter Frequency: %lld Hz\n", static_cast<long long>(std::nano::den));
    return 0;
}

void ZelSignalIf::run_on_thread_of(ZelSignalIf& carrier)
{
    thread_->ride_on(*carrier.thread_);
}

// The failure code is reset before the thread runs; resetting it afterwards could wipe out a
// failure that the new thread has just reported. An interface without its own thread gets the
// reset and nothing else.
int ZelSignalIf::start_thread()
{
    failure_code_ = communication_ok;
    if (has_own_thread() && !thread_->start()) {
        log_error(tr("The system has no thread left for this interface."));
        return -1;
    }
    return 0;
}

bool ZelSignalIf::stop_thread()
{
    const bool stopped = thread_->stop();
    // Set on both outcomes, so a later attempt that succeeds takes the mark back.
    script_host_->runtime().program().set_stop_overdue(!stopped);
    return stopped;
}

int ZelSignalIf::stop()
{
    // Everything below releases things that the thread may be using, so none of it may happen
    // while the thread still runs.
    if (!stop_thread())
        return -1;

    // The wheel is shared, so only the primary interface clears it. The pointer is null if no
    // measurement has been prepared yet.
    if (primary_ && timer_wheel_)
        timer_wheel_->clear();
    script_host_->measurement_stopped();
    clear_rt_jobs();
    // An interface that is not primary has left the wheel as it is, so its pending reconnect has
    // to be cancelled separately.
    thread_->cancel_reconnect();
    thread_->wait_set().clear_notification_handles();
    return 0;
}

void ZelSignalIf::set_stop_wait(std::chrono::milliseconds wait)
{
    thread_->set_stop_wait(wait);
}

bool ZelSignalIf::is_thread_running() const
{
    return thread_->is_running();
}

bool ZelSignalIf::is_stopping() const
{
    return thread_->is_stopping();
}

platform::Handle ZelSignalIf::stop_handle() const
{
    return thread_->stop_handle();
}

bool ZelSignalIf::add_notification_handle(platform::Handle handle)
{
    return thread_->wait_set().add_notification_handle(handle);
}

void ZelSignalIf::remove_notification_handle(platform::Handle handle)
{
    thread_->wait_set().remove_notification_handle(handle);
}

void ZelSignalIf::set_wait_timeout(std::chrono::milliseconds timeout)
{
    thread_->set_wait_timeout(timeout);
}

void ZelSignalIf::set_fast_poll_count(int count)
{
    thread_->set_fast_poll_count(count);
}

void ZelSignalIf::queue_rt_job(ZelRtJob& job)
{
    // Queue first, then wake. The other way round the thread could wake, find no job and go back
    // to waiting with the job left behind.
    thread_->jobs().queue(job);
    thread_->wake(&ZelWaitSet::service_event);
}

void ZelSignalIf::remove_rt_job(ZelRtJob& job)
{
    thread_->jobs().remove(job);
}

void ZelSignalIf::clear_rt_jobs()
{
    thread_->jobs().clear();
}

void ZelSignalIf::request_reconnect()
{
    thread_->request_reconnect();
}

void ZelSignalIf::set_reconnect_time(int seconds)
{
    if (seconds > 0)
        reconnect_time_ = seconds;
}

// The code is stored before anything else, so polling ends even without a host. Codes 0 to 2 are
// stored but trigger no action, and 0 lets polling go on.
void ZelSignalIf::communication_failed(int code)
{
    failure_code_ = code;
    if (!is_communication_failure(code) || !host_)
        return;

    const QString reason = failure_reason(code);
    if (fail_action_ == ZelFailAction::stop_measurement) {
        // The stop is requested by an event instead of being carried out here: the caller may be
        // the real-time thread, and `stop` waits for that thread to end.
        host_->post_event(std::make_unique<ZelCommunicationFailedEvent>(reason));
        return;
    }
    log_error(tr("Communication with target broken, reason: ") + reason);
    // Without a timer wheel the failure is only logged. The time is configured in seconds: the
    // initial 30 becomes a delay of 30000 milliseconds.
    if (fail_action_ == ZelFailAction::reconnect && timer_wheel_)
        thread_->schedule_reconnect(*timer_wheel_, to_wheel_delay(reconnect_time_));
}
