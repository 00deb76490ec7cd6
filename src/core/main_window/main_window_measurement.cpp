// ZelMain: compiling, starting and stopping, and the requests that other threads post.

#include "core/main_window/main_window.h"

#include "base/settings.h"
#include "config/config.h"
#include "core/application/service.h"
#include "core/data_window/data_window.h"
#include "core/data_window/window_placement.h"
#include "core/main_window/interface_set.h"
#include "core/main_window/message_window.h"
#include "core/main_window/start_countdown.h"
#include "core/main_window/tab_bar.h"
#include "core/main_window/workspace_stack.h"
#include "core/packets/rt_log.h"
#include "interfaces/global_accel.h"
#include "interfaces/measurement.h"
#include "interfaces/runtime_events.h"
#include "platform/commands.h"
#include "widgets/prompts.h"

#include <QApplication>

#include <utility>

using namespace std::chrono_literals;

namespace {

// How often a countdown reports its progress, not how long it lasts: the start's own delay uses
// the longer step, a requested restart the shorter.
constexpr auto delayed_start_step = 5s;
constexpr auto restart_step = 1s;

/// By the mode of `ZelShutdownEvent`.
constexpr std::array shutdown_verbs{"halt", "poweroff", "reboot"};

ZelTuningSettings tuning_preferences()
{
    const ZelSettings settings;
    // The stored preference says "disable", the measurement's setting says "lock", hence the
    // negation.
    return {.moderate_priority = settings.read_bool(preference::moderate_priority),
            .lock_memory = !settings.read_bool(preference::disable_memory_optimization)};
}

} // namespace

void ZelMain::connect_measurement()
{
    // The log is the context object of both connections, so they end with it. It holds the timer
    // wheel only between `clock_started` and `stopped`; without the second connection it would
    // keep a pointer into a measurement that has ended.
    ZelRtLog* log = &message_window_->log();
    connect(measurement_.get(), &ZelMeasurement::clock_started, log,
            [this, log] { log->set_timer_wheel(&measurement_->timer_wheel()); });
    connect(measurement_.get(), &ZelMeasurement::stopped, log, [log] { log->set_timer_wheel(nullptr); });
    connect(measurement_.get(), &ZelMeasurement::started, this, &ZelMain::measurement_state_changed);
    connect(measurement_.get(), &ZelMeasurement::stopped, this, &ZelMain::measurement_state_changed);

    connect(countdown_.get(), &ZelStartCountdown::progress, this, &ZelMain::log_message_warning);
    connect(countdown_.get(), &ZelStartCountdown::elapsed, this, &ZelMain::start);
    connect(escape_key_.get(), &ZelGlobalAccelItem::activated, this, &ZelMain::stop);
}

bool ZelMain::is_running() const
{
    return measurement_->is_running();
}

void ZelMain::measurement_state_changed()
{
    // Called for `started` and for `stopped`; which of the two it was is read from `is_running`.
    show_state();
    service_.report_running(is_running());
}

void ZelMain::while_idle(const std::function<void()>& edit)
{
    if (is_running())
        return;
    // An edit may run another one, as the module list does. Only the outermost call finds false
    // here, and only that one releases a postponed start. An inner call puts true back and leaves
    // the start waiting.
    const bool nested = std::exchange(editing_, true);
    edit();
    editing_ = nested;
    // The start is posted instead of called, so the code that asked for the edit finishes first.
    if (!nested && std::exchange(start_postponed_, false))
        post_event(std::make_unique<ZelStartMeasurementEvent>());
}

void ZelMain::compile()
{
    while_idle([this] {
        clear_messages();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool succeeded = interfaces_->reload_files();
        // The normal cursor is back before the result is reported, which may open a message box.
        QApplication::restoreOverrideCursor();
        report_compile_result(succeeded);
    });
}

void ZelMain::report_compile_result(bool succeeded)
{
    if (succeeded) {
        const QString text = tr("Reload/Compile was successful.");
        log_message_info(text + '\n');
        if (!is_remote_controlled() && !ZelSettings().read_bool(preference::dont_display_compile_ok_message))
            show_information(this, tr("Info"), text);
    } else if (is_remote_controlled()) {
        // Under remote control no box is opened, as it would wait for an answer from somebody at
        // the screen.
        log_message_error(tr("Reload/Compile failed.") + '\n');
    } else {
        show_warning(this, tr("Error"), tr("Reload/Compile failed !\nSee the message window for more information."));
    }
}

void ZelMain::start()
{
    if (is_running())
        return;
    // A manual start overtakes a running countdown, which must not start a second time later.
    // Clearing the delay makes it count for the first start only.
    countdown_->cancel();
    start_delay_ = 0;
    if (editing_) {
        // The request is only noted, and `while_idle` posts it when the outermost edit is done.
        // `start_unattended_` is left untouched for that later start.
        start_postponed_ = true;
        return;
    }

    communication_failure_reported_ = false;
    // The mark for an unattended start is used up here, and the answering lasts only for the call
    // to `measurement_->start`. Later starts put their questions to the user again.
    answering_for_user_ = std::exchange(start_unattended_, false);
    const auto result = measurement_->start(tuning_preferences());
    answering_for_user_ = false;
    if (result == ZelMeasurement::StartResult::reload_failed && !is_remote_controlled())
        show_critical(this, tr("Error"), tr("Start failed !\nSee the message window for more information."));
}

void ZelMain::stop()
{
    // Withdraws a start that waits for an edit to end; otherwise the measurement would begin right
    // after the user had asked for a stop.
    start_postponed_ = false;
    measurement_->stop();
}

void ZelMain::communication_failed(const QString& reason)
{
    // Only the first failure after a start is reported. The flag is set before the box opens, so
    // failures that arrive while it is shown do not open more of them. `start` clears it.
    if (std::exchange(communication_failure_reported_, true))
        return;
    // Stops first, since the box below holds up this method until it is closed.
    stop();
    log_message_error(tr("Communication with target broken, reason: %1").arg(reason) + '\n');
    if (!is_remote_controlled())
        show_critical(this, tr("Error"), tr("Communication with target broken\nReason: %1").arg(reason));
}

void ZelMain::customEvent(QEvent* event)
{
    // The event's type decides which class it is cast to, so each type must be posted with its own
    // event class.
    switch (static_cast<ZelEventType>(event->type())) {
    case ZelEventType::communication_failed:
        return communication_failed(static_cast<ZelCommunicationFailedEvent*>(event)->message());
    case ZelEventType::stop_measurement: return stop();
    case ZelEventType::exit_program:
        stop();
        return QApplication::exit(static_cast<ZelExitProgramEvent*>(event)->exit_code());
    case ZelEventType::minimize: return showMinimized();
    case ZelEventType::restore: return showNormal();
    case ZelEventType::start_measurement: return start_after_delay();
    case ZelEventType::beep: return QApplication::beep();
    case ZelEventType::show_widget: return show_widget(static_cast<ZelShowWidgetEvent*>(event)->widget());
    case ZelEventType::restart_measurement:
        return restart_after(static_cast<ZelRestartMeasurementEvent*>(event)->delay());
    case ZelEventType::shutdown: stop(); return shutdown_windows(static_cast<ZelShutdownEvent*>(event)->mode());
    case ZelEventType::select_workspace:
        return workspaces_->tab_bar().setCurrentIndex(static_cast<ZelSelectWorkspaceEvent*>(event)->workspace());
    }
}

void ZelMain::start_after_delay()
{
    // With a delay of 30 seconds the countdown reports every 5 seconds and then calls `start`,
    // which sets the delay to 0. The next request therefore starts at once.
    if (start_delay_ > 0 && !is_running())
        countdown_->start(std::chrono::seconds(start_delay_), delayed_start_step);
    else
        start();
}

void ZelMain::restart_after(unsigned seconds)
{
    pnx_debug("Restart Measurement wanted, delay=%us.", seconds);
    // The measurement has to be stopped first, because `start` returns at once while one is
    // running.
    stop();
    countdown_->start(std::chrono::seconds(seconds), restart_step);
}

void ZelMain::shutdown_windows(int mode)
{
    // The cast turns a negative mode into a huge number, so one comparison rejects both ends. Mode
    // 2 gives `systemctl reboot`; 3 and -1 do nothing.
    if (static_cast<size_t>(mode) >= shutdown_verbs.size())
        return;
    const QString verb = shutdown_verbs[static_cast<size_t>(mode)];
    if (platform::run_command("systemctl", {verb}) != 0)
        log_message_error(tr("'%1' failed.").arg("systemctl " + verb) + '\n');
}

void ZelMain::show_widget(QObject* object)
{
    pnx_debug("Show Event %p", static_cast<void*>(object));
    // Data windows are tested first, so that they are raised through their placement. A null
    // pointer fails both casts and does nothing.
    if (auto* window = qobject_cast<ZelDataWindow*>(object))
        window->placement().activate();
    else if (auto* widget = qobject_cast<QWidget*>(object))
        widget->showNormal();
}
