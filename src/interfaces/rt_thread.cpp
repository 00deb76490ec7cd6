#include "interfaces/rt_thread.h"

#include "base/time_base.h"
#include "interfaces/late_tick_guard.h"
#include "interfaces/log_format.h"
#include "interfaces/signal_if.h"
#include "interfaces/signal_registrations.h"
#include "interfaces/startup_options.h"
#include "interfaces/wheel_driver.h"
#include "platform/clock.h"
#include "platform/periodic_timer.h"
#include "platform/scheduling.h"

#include <optional>
#include <system_error>

using namespace std::chrono_literals;

namespace {

constexpr int stop_attempts = 5;
constexpr int shortest_timeout_ms = 1;

/// Decides after which wake-ups the wheel is advanced: after ticks and time-outs, and after every tenth other one, so
/// that a flood of work cannot hold the timers up.
class TickRule {
public:
    bool is_tick_due(ZelWakeUp reason)
    {
        if (reason == ZelWakeUp::timebase || reason == ZelWakeUp::time_out)
            return true;
        busy_wake_ups_ = (busy_wake_ups_ + 1) % forced_tick_interval;
        return busy_wake_ups_ == 0 || (reason == ZelWakeUp::notification && startup_options().use_timer_events);
    }

private:
    static constexpr int forced_tick_interval = 10;

    int busy_wake_ups_ = 0;
};

/// A wait reports only the first reason that holds, and every wake-up starts its time-out anew. This notices when
/// queued work has kept the thread from its receive step for too long.
class StarvationGuard {
public:
    bool is_starving(ZelWakeUp reason)
    {
        const bool has_received = reason >= ZelWakeUp::timebase;
        queued_in_a_row_ = has_received ? 0 : (queued_in_a_row_ + 1) % most_in_a_row;
        return !has_received && queued_in_a_row_ == 0;
    }

private:
    static constexpr int most_in_a_row = 10;

    int queued_in_a_row_ = 0;
};

bool set_rt_priority()
{
    const int error = platform::set_thread_realtime(true);
    if (error)
        qCDebug(runtime_log, "Zel Error: SetThreadPriority() failed, prio=%d, stat=0x%08x",
                platform::realtime_thread_priority, error);
    return error == 0;
}

} // namespace

ZelRtThread::ZelRtThread(ZelSignalIf& owner) : owner_(owner) {}

ZelRtThread::~ZelRtThread()
{
    join();
}

void ZelRtThread::ride_on(ZelRtThread& carrier)
{
    if (&carrier == this || carrier_.exchange(&carrier) == &carrier)
        return;
    carrier.passengers_.push_back(this);
    // For what has been queued here already.
    for (const auto event :
         {&ZelWaitSet::write_queue_event, &ZelWaitSet::script_trigger_event, &ZelWaitSet::service_event})
        wake(event);
}

void ZelRtThread::drop_passengers()
{
    for (ZelRtThread* passenger : std::exchange(passengers_, {})) {
        passenger->request_stop();
        passenger->carrier_ = passenger;
    }
}

bool ZelRtThread::start()
{
    if (thread_.joinable())
        return true;
    withdraw_stop_request();
    stopped_event_.reset();
    reconnect_due_ = false;
    fast_poll_count_ = 0;
    running_ = true;
    try {
        thread_ = std::thread([this] {
            run();
            running_ = false;
            stopped_event_.set();
        });
    } catch (const std::system_error&) {
        running_ = false;
        return false;
    }
    return true;
}

bool ZelRtThread::stop()
{
    if (carrier_ != this)
        return carrier().stop();

    request_stop();
    for (int attempt = 0; running_ && attempt < stop_attempts; ++attempt) {
        if (stopped_event_.wait(stop_wait_ms_) != 0)
            qCDebug(runtime_log, "RT-Thread not stopped (%s)", qUtf8Printable(owner_.display_name()));
    }
    if (running_)
        return false;
    join();
    return true;
}

void ZelRtThread::join()
{
    if (carrier_ != this)
        carrier().join();
    if (thread_.joinable()) {
        request_stop();
        thread_.join();
        qCDebug(runtime_log, "ZelSignalIf::stop (%s) - stopped", qUtf8Printable(owner_.display_name()));
    }
    drop_passengers();
}

void ZelRtThread::request_stop()
{
    stopping_ = true;
    wait_set_.stop_event.set();
}

void ZelRtThread::withdraw_stop_request()
{
    wait_set_.stop_event.reset();
    stopping_ = false;
}

void ZelRtThread::request_reconnect()
{
    reconnect_due_ = true;
    wake(&ZelWaitSet::service_event);
}

void ZelRtThread::schedule_reconnect(ZelTimerWheel& wheel, uint32_t delay_ms)
{
    wheel.add_timer(reconnect_timer_, delay_ms);
}

void ZelRtThread::cancel_reconnect()
{
    if (ZelTimerWheel* wheel = owner_.timer_wheel())
        wheel->cancel_timer(reconnect_timer_);
    reconnect_due_ = false;
}

bool ZelRtThread::keeps_time() const
{
    return owner_.is_primary() && !owner_.is_dependent();
}

bool ZelRtThread::polls_without_sleeping() const
{
    return startup_options().use_timer_cpu && keeps_time();
}

void ZelRtThread::run()
{
    const bool moves_off_late_processors = apply_scheduling() && keeps_time();

    std::optional<ZelWheelDriver> wheel_driver;
    if (owner_.is_primary() && owner_.timer_wheel()) {
        // A hook that arms its timer again counts from the wheel's time, so it must run before the wheel moves on.
        wheel_driver.emplace(owner_, *owner_.timer_wheel(), [this] { serve(ZelWakeUp::script_trigger); });
    }
    platform::PeriodicTimer timebase;
    if (keeps_time() && !startup_options().no_timebase)
        start_timebase(timebase);

    for_all_aboard(&ZelRtThread::start_communication);

    TickRule tick_rule;
    StarvationGuard starvation_guard;
    ZelLateTickGuard late_tick_guard;
    const bool has_timebase = timebase.handle() != platform::no_handle;
    for (;;) {
        const ZelWakeUp reason = wait_set_.wait(timebase.handle(), next_timeout_ms(has_timebase));
        if (reason == ZelWakeUp::stop)
            break;
        bool move_due = false;
        if (reason == ZelWakeUp::timebase) {
            const bool ticked = timebase.acknowledge() > 0;
            move_due = moves_off_late_processors && ticked &&
                       late_tick_guard.is_move_due(timebase.earliest_taken_due_ns(), platform::monotonic_ns());
        }
        serve(reason);
        if (starvation_guard.is_starving(reason))
            serve_all_behind(reason);
        if (tick_rule.is_tick_due(reason) && wheel_driver && wheel_driver->advance() > 0)
            serve_hooks_of_expired_timers();
        // After the tick's work, which the move would delay further
        if (move_due)
            platform::move_thread_to_another_processor();
    }

    for_all_aboard(&ZelRtThread::stop_communication);
}

bool ZelRtThread::apply_scheduling() const
{
    platform::minimise_timer_slack();
    // Without a real-time priority, a timer waits on a busy processor for the running thread's slice to end, some
    // milliseconds. A short slice changes no priority and no share of the processor.
    if (keeps_time())
        platform::request_short_slices();

    const ZelStartupOptions& options = startup_options();
    if (keeps_time()) {
        qCDebug(runtime_log, "Primary signal interface: name=%s", qUtf8Printable(owner_.name()));
        // A thread that waits for its timer is left to the scheduler, which moves one of normal policy off a processor
        // that interrupts or other work keep busy; at real-time priority it moves itself after a late tick. Pinned, to
        // the first processor or the last, it was later at its worst than left free, and a thread of normal priority by
        // tens of milliseconds. Only a thread that spins for its timer is given a processor of its own.
        const bool pinned = options.raises_threads() && polls_without_sleeping();
        const auto change = pinned ? platform::pin_thread_to_first_processor() : std::nullopt;
        if (change)
            owner_.log_info(
                QString::asprintf("SetThreadAffinityMask (%08x) -> %08x.", change->mask, change->former_mask));
    }

    if (!options.raises_threads())
        owner_.log_warning(ZelSignalIf::tr("No realtime thread priority set !"));
    else if (!polls_without_sleeping()) // spinning at real-time priority would lock its processor up
        return set_rt_priority();
    return false;
}

void ZelRtThread::start_timebase(platform::PeriodicTimer& timebase) const
{
    owner_.log_info_printf("Using MARVOLIN Driver as timebase\n");

    // The wheel moves when the time base passes a whole millisecond. A tick just behind that boundary fires the timers
    // without delay; one just before it would fire some of them a millisecond late.
    constexpr std::chrono::microseconds period = 1ms;
    constexpr auto margin = 2us;
    const auto into_period = std::chrono::microseconds(current_time().microseconds) % period;
    if (!timebase.start(period - into_period + margin, period))
        owner_.log_warning_printf("Failed to set MARVOLIN Event\n");
}

int ZelRtThread::next_timeout_ms(bool has_timebase)
{
    if (polls_without_sleeping()) {
        platform::pause_processor();
        return 0;
    }
    // The tick does all that a time-out would, every millisecond.
    if (has_timebase)
        return platform::wait_forever;
    if (fast_poll_count_ > 0) {
        --fast_poll_count_;
        return shortest_timeout_ms;
    }
    const int timeout = owner_.is_primary() ? shortest_timeout_ms : wait_timeout_ms_.load();
    const ZelTimerWheel* wheel = owner_.timer_wheel();
    return owner_.is_dependent() && wheel ? timeout * int(wheel->tick()) : timeout;
}

void ZelRtThread::serve(ZelWakeUp reason)
{
    switch (reason) {
    case ZelWakeUp::stop: break;
    case ZelWakeUp::write_queue: for_all_aboard(&ZelRtThread::write_queued_values); break;
    case ZelWakeUp::script_trigger: for_all_aboard(&ZelRtThread::process_script_triggers); break;
    case ZelWakeUp::service: for_all_aboard(&ZelRtThread::process_service_requests); break;
    case ZelWakeUp::timebase:
    case ZelWakeUp::time_out: owner_.rt_receive(); break;
    case ZelWakeUp::notification:
        // A logger that has just been started must see the frames that caused this notification.
        if (jobs_.size() > 0)
            process_service_requests();
        owner_.rt_receive();
        break;
    }
}

void ZelRtThread::serve_hooks_of_expired_timers()
{
    // A script's timer queues its hook as it expires. Run on the tick that fired it, without another wait, the hook
    // is as late as the tick and no later. Values that wait to be written still go first, as a wait would have it.
    if (wait_set_.script_trigger_event.reset()) {
        if (wait_set_.write_queue_event.reset())
            serve(ZelWakeUp::write_queue);
        serve(ZelWakeUp::script_trigger);
    }
}

void ZelRtThread::serve_all_behind(ZelWakeUp served)
{
    for (const ZelWakeUp hidden : {ZelWakeUp::script_trigger, ZelWakeUp::service, ZelWakeUp::time_out}) {
        if (hidden > served)
            serve(hidden);
    }
}

void ZelRtThread::for_all_aboard(void (ZelRtThread::*step)())
{
    (this->*step)();
    for (ZelRtThread* passenger : passengers_)
        (passenger->*step)();
}

void ZelRtThread::write_queued_values()
{
    write_queue_.drain([this](ZelSignalRegistration& registration, const ZelSignalValue& value) {
        const int status = owner_.write_signal_value(registration, value);
        if (is_communication_failure(status))
            owner_.communication_failed(status);
    });
}

void ZelRtThread::process_script_triggers()
{
    owner_.process_script_triggers();
}

void ZelRtThread::process_service_requests()
{
    jobs_.run_pending();
    if (owner_.failure_code() == communication_ok) {
        owner_.registrations_->serve_poll_requests(
            [this](ZelSignalRegistration& registration) { return poll_signal(registration); });
    }
    if (reconnect_due_.exchange(false))
        reconnect();
}

bool ZelRtThread::poll_signal(ZelSignalRegistration& registration)
{
    if (owner_.failure_code() != communication_ok || is_stopping())
        return false;

    ZelSignalValue value;
    const int status = owner_.read_signal_value(registration, value);
    if (status == communication_ok)
        registration.notify_consumers(value);
    else if (is_communication_failure(status))
        owner_.communication_failed(status);
    return status == communication_ok || status == communication_no_value_yet;
}

void ZelRtThread::start_communication()
{
    if (ZelTimerWheel* wheel = owner_.timer_wheel())
        owner_.registrations_->start_polling(*wheel);
    if (const int status = owner_.run_start_hooks())
        owner_.communication_failed(status);
}

void ZelRtThread::stop_communication()
{
    owner_.run_stop_hooks();
}

void ZelRtThread::reconnect()
{
    owner_.log_info_printf("Reconnect - close old connection\n");
    stop_communication();
    owner_.communication_failed(communication_ok);
    owner_.log_info_printf("Reconnect - open new connection\n");
    start_communication();
}
