#pragma once

#include "base/timer_wheel.h"
#include "interfaces/process_tuning.h"
#include "interfaces/signal_if_type.h"
#include "interfaces/triggers/trigger_cond_handlers.h"

#include <QObject>
#include <QTimer>

#include <optional>
#include <vector>

/// Starts and stops the measurement over all active interfaces, and owns the timer wheel. GUI thread only.
class ZelMeasurement : public QObject {
    Q_OBJECT

public:
    enum class StartResult {
        started,
        already_running,
        cancelled,        ///< by the user, in a reload question
        reload_failed,    ///< logged under remote control; otherwise the caller tells the user
        interface_failed, ///< the interface has logged why, and everything is stopped again
    };

    explicit ZelMeasurement(ZelRuntimeHost& host, const ZelSignalIfRegistry& registry = ZelSignalIfRegistry::global());
    /// Stops a running measurement, however long that takes.
    ~ZelMeasurement() override;

    StartResult start(const ZelTuningSettings& settings = {});
    /// When an interface's thread does not end in time this logs an error and returns with `is_running` still true.
    /// The stop then completes by itself, from the event loop, once that thread has ended.
    void stop();

    /// While this is true, interfaces must not be created, reloaded, configured or deleted.
    bool is_running() const { return state_ != State::idle && state_ != State::checking_files; }

    ZelTimerWheel& timer_wheel() { return wheel_; }

signals:
    /// The wheel has been set to 0, and no script has run yet: log lines can be stamped with its time from here on.
    void clock_started();
    /// The init hooks have run; windows register their consumers and receivers now.
    void prepare_automatic_update();
    /// All threads run.
    void start_automatic_update();
    /// All threads have ended. Consumers are released right after this.
    void stop_automatic_update();
    /// The last step of a successful start.
    void started();
    /// The last step of a stop, also of the one that undoes a failed start.
    void stopped();

private:
    enum class State { idle, checking_files, starting, running, stopping };

    int check_files_changed();
    void begin(const ZelTuningSettings& settings);
    StartResult start_interfaces();
    void run_init_hooks(const std::vector<ZelSignalIf*>& interfaces);
    void start_conditions();
    void continue_stop();
    void wait_for_stuck_thread(const ZelSignalIf& stuck);
    void finish_stop();
    void log_with_time(const QString& text);

    ZelRuntimeHost& host_;
    const ZelSignalIfRegistry& registry_;
    ZelTimerWheel wheel_;
    ZelTriggerCondHandlers conditions_;
    std::optional<ZelProcessTuning> tuning_;

    State state_ = State::idle;
    bool stop_wanted_ = false;            ///< a stop arrived in the middle of the start
    std::vector<ZelSignalIf*> unstopped_; ///< in the order in which they stop
    QTimer stuck_thread_check_;
};
