#include "interfaces/measurement.h"

#include "interfaces/global_accel.h"
#include "interfaces/measurement_time.h"
#include "interfaces/runtime_host.h"
#include "interfaces/signal_if.h"
#include "interfaces/triggers/trigger_cond.h"
#include "interfaces/triggers/trigger_list.h"
#include "platform/clock.h"

#include <QDateTime>

#include <algorithm>
#include <new>
#include <system_error>

namespace {

constexpr int highest_start_level = 998;
constexpr int highest_stop_level = 999;
constexpr int stuck_thread_check_ms = 50;

/// The active interfaces of the levels 0 to `highest_level`; those of one level keep the order of the list.
template <typename LevelOrder>
std::vector<ZelSignalIf*> by_level(int highest_level, LevelOrder level_order)
{
    std::vector<ZelSignalIf*> selected = ZelSignalIf::interfaces();
    std::erase_if(selected, [highest_level](const ZelSignalIf* interface) {
        return !interface->is_active() || interface->start_order() < 0 || interface->start_order() > highest_level;
    });
    std::ranges::stable_sort(selected, level_order, &ZelSignalIf::start_order);
    return selected;
}

/// Calls the step on every interface, also after one has failed.
bool run_pass(const std::vector<ZelSignalIf*>& interfaces, int (ZelSignalIf::*step)())
{
    bool succeeded = true;
    for (ZelSignalIf* interface : interfaces) {
        if ((interface->*step)() != 0)
            succeeded = false;
    }
    return succeeded;
}

} // namespace

ZelMeasurement::ZelMeasurement(ZelRuntimeHost& host, const ZelSignalIfRegistry& registry)
    : host_(host), registry_(registry), conditions_(global_trigger_cond_list())
{
    stuck_thread_check_.setInterval(stuck_thread_check_ms);
    connect(&stuck_thread_check_, &QTimer::timeout, this, &ZelMeasurement::stop);
}

ZelMeasurement::~ZelMeasurement()
{
    // The receivers may be half destroyed by now.
    blockSignals(true);
    for (stop(); state_ == State::stopping; stop())
        sleep_ms(stuck_thread_check_ms);

    for (ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        if (interface->timer_wheel() == &wheel_)
            interface->set_timer_wheel(nullptr, false);
    }
    release_measurement_clock(wheel_);
}

ZelMeasurement::StartResult ZelMeasurement::start(const ZelTuningSettings& settings)
{
    if (state_ != State::idle)
        return StartResult::already_running;

    registry_.call_enumerate();
    const int check = check_files_changed();
    for (const auto& trigger : global_trigger_list())
        trigger->reset();
    if (check < 0 && host_.is_remote_controlled())
        host_.log_message(ZelLogLevel::error, tr("Start failed !") + '\n');
    if (check != 0)
        return check < 0 ? StartResult::reload_failed : StartResult::cancelled;

    begin(settings);
    // The windows and interfaces take their room and their threads now, which the system may refuse.
    try {
        return start_interfaces();
    } catch (const std::bad_alloc&) {
        host_.log_message(ZelLogLevel::error, tr("Out of memory: the measurement stops.") + '\n');
    } catch (const std::system_error& error) {
        host_.log_message(
            ZelLogLevel::error,
            tr("The system refused: %1. The measurement stops.").arg(QString::fromLocal8Bit(error.what())) + '\n');
    }
    state_ = State::running;
    stop();
    return StartResult::interface_failed;
}

ZelMeasurement::StartResult ZelMeasurement::start_interfaces()
{
    const std::vector<ZelSignalIf*> interfaces = by_level(highest_start_level, std::less());
    run_init_hooks(interfaces);
    emit prepare_automatic_update();
    start_conditions();

    const bool opened = run_pass(interfaces, &ZelSignalIf::start_measurement);
    const bool started_up = run_pass(interfaces, &ZelSignalIf::startup);
    if (!opened || !started_up) {
        state_ = State::running;
        stop();
        return StartResult::interface_failed;
    }

    // After the first thread that the system refuses, the others would only say so again.
    if (!std::ranges::all_of(interfaces, [](ZelSignalIf* interface) { return interface->start_thread() == 0; })) {
        state_ = State::running;
        stop();
        return StartResult::interface_failed;
    }
    sleep_ms(1);
    emit start_automatic_update();
    global_trigger_list().running().set();
    global_accel().set_enabled(true);
    state_ = State::running;
    emit started();

    if (stop_wanted_)
        stop();
    return StartResult::started;
}

int ZelMeasurement::check_files_changed()
{
    // A reload question runs the event loop, which may bring another start request.
    state_ = State::checking_files;
    int result = 0;
    for (ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        if (result == 0 && interface->is_active())
            result = interface->check_files_changed();
    }
    state_ = State::idle;
    return result;
}

void ZelMeasurement::begin(const ZelTuningSettings& settings)
{
    state_ = State::starting;
    stop_wanted_ = false;
    unstopped_ = by_level(highest_stop_level, std::greater());
    log_with_time(tr("%1: measurement started."));
    tuning_.emplace(host_, settings);
    start_measurement_clock(wheel_);
    emit clock_started();
}

void ZelMeasurement::run_init_hooks(const std::vector<ZelSignalIf*>& interfaces)
{
    const auto with_thread = std::ranges::find_if(interfaces, &ZelSignalIf::has_own_thread);
    const ZelSignalIf* primary = with_thread == interfaces.end() ? nullptr : *with_thread;
    for (ZelSignalIf* interface : unstopped_)
        interface->set_timer_wheel(&wheel_, interface == primary);

    run_pass(interfaces, &ZelSignalIf::run_init_hooks);
    for (ZelSignalIf* interface : interfaces)
        interface->discard_queued_work();
}

void ZelMeasurement::start_conditions()
{
    conditions_.start_key_conditions();
    conditions_.start_signal_conditions();
    conditions_.start_timer_conditions(wheel_);
}

void ZelMeasurement::stop()
{
    if (state_ == State::starting) {
        stop_wanted_ = true;
    } else if (state_ == State::running) {
        state_ = State::stopping;
        global_accel().set_enabled(false);
        global_trigger_list().running().reset();
        continue_stop();
    } else if (stuck_thread_check_.isActive() && std::ranges::none_of(unstopped_, &ZelSignalIf::is_thread_running)) {
        stuck_thread_check_.stop();
        continue_stop();
    }
}

void ZelMeasurement::continue_stop()
{
    while (!unstopped_.empty()) {
        ZelSignalIf& interface = *unstopped_.front();
        const bool had_thread = interface.is_thread_running();
        if (interface.stop() < 0 && had_thread) {
            wait_for_stuck_thread(interface);
            return;
        }
        unstopped_.erase(unstopped_.begin());
    }
    finish_stop();
}

// The stuck thread may still use the interfaces below it, so these end their threads but keep their devices.
void ZelMeasurement::wait_for_stuck_thread(const ZelSignalIf& stuck)
{
    stuck.log_error(tr("The real-time thread does not stop. The measurement ends as soon as it does."));
    for (ZelSignalIf* interface : unstopped_) {
        if (interface != &stuck)
            interface->stop_thread();
    }
    stuck_thread_check_.start();
}

void ZelMeasurement::finish_stop()
{
    // Interfaces that stopped after the primary one may have armed timers since it cleared the wheel.
    wheel_.clear();
    conditions_.stop_key_conditions();
    emit stop_automatic_update();
    for (ZelSignalIf* interface : ZelSignalIf::interfaces())
        interface->release_output_timers();
    conditions_.stop_signal_conditions();
    conditions_.stop_timer_conditions();

    log_with_time(tr("%1: measurement stopped."));
    tuning_.reset();
    state_ = State::idle;
    emit stopped();
}

void ZelMeasurement::log_with_time(const QString& text)
{
    host_.log_message(ZelLogLevel::info, text.arg(QDateTime::currentDateTime().toString()) + '\n');
}
