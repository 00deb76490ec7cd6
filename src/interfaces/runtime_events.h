#pragma once

#include <QEvent>
#include <QPointer>
#include <QString>

#include <utility>

/// The requests that other threads post to the main window.
enum class ZelEventType {
    communication_failed = 10003,
    stop_measurement = 10004,
    exit_program = 10005,
    minimize = 10006,
    restore = 10007,
    start_measurement = 10008,
    beep = 10009,
    show_widget = 10010,
    restart_measurement = 10011,
    shutdown = 10012,
    select_workspace = 11000,
};

template <ZelEventType Kind>
class ZelRuntimeEvent : public QEvent {
public:
    static constexpr auto event_type = static_cast<QEvent::Type>(Kind);

    ZelRuntimeEvent() : QEvent(event_type) {}
};

using ZelStopMeasurementEvent = ZelRuntimeEvent<ZelEventType::stop_measurement>;
using ZelStartMeasurementEvent = ZelRuntimeEvent<ZelEventType::start_measurement>;
using ZelMinimizeEvent = ZelRuntimeEvent<ZelEventType::minimize>;
using ZelRestoreEvent = ZelRuntimeEvent<ZelEventType::restore>;

class ZelCommunicationFailedEvent : public ZelRuntimeEvent<ZelEventType::communication_failed> {
public:
    explicit ZelCommunicationFailedEvent(QString message) : message_(std::move(message)) {}
    /// The reason alone, such as "Timeout".
    const QString& message() const { return message_; }

private:
    QString message_;
};

class ZelExitProgramEvent : public ZelRuntimeEvent<ZelEventType::exit_program> {
public:
    explicit ZelExitProgramEvent(int exit_code) : exit_code_(exit_code) {}
    int exit_code() const { return exit_code_; }

private:
    int exit_code_;
};

class ZelBeepEvent : public ZelRuntimeEvent<ZelEventType::beep> {
public:
    ZelBeepEvent(int frequency_hz, int duration_ms) : frequency_(frequency_hz), duration_(duration_ms) {}
    int frequency() const { return frequency_; }
    int duration() const { return duration_; }

private:
    int frequency_;
    int duration_;
};

class ZelShowWidgetEvent : public ZelRuntimeEvent<ZelEventType::show_widget> {
public:
    explicit ZelShowWidgetEvent(QPointer<QObject> widget) : widget_(std::move(widget)) {}
    /// Null when the window has been closed meanwhile. GUI thread only.
    QObject* widget() const { return widget_; }

private:
    QPointer<QObject> widget_;
};

class ZelRestartMeasurementEvent : public ZelRuntimeEvent<ZelEventType::restart_measurement> {
public:
    explicit ZelRestartMeasurementEvent(unsigned delay_seconds) : delay_(delay_seconds) {}
    unsigned delay() const { return delay_; }

private:
    unsigned delay_;
};

class ZelShutdownEvent : public ZelRuntimeEvent<ZelEventType::shutdown> {
public:
    explicit ZelShutdownEvent(int mode) : mode_(mode) {}
    /// 0 halt, 1 power off, 2 reboot.
    int mode() const { return mode_; }

private:
    int mode_;
};

class ZelSelectWorkspaceEvent : public ZelRuntimeEvent<ZelEventType::select_workspace> {
public:
    explicit ZelSelectWorkspaceEvent(int workspace) : workspace_(workspace) {}
    /// The position of the workspace's tab, from 0.
    int workspace() const { return workspace_; }

private:
    int workspace_;
};
