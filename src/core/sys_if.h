#pragma once

#include "interfaces/runtime_host.h"

#include <QColor>
#include <QObject>

#include <atomic>
#include <functional>

class QMainWindow;
class QMdiArea;
class QTabWidget;
class ZelMeasurement;
class ZelSignalIfNotification;
class ZelSysLog;

/// What the facade needs from the main window. Tests supply their own.
class ZelSysHost {
public:
    virtual ~ZelSysHost() = default;

    virtual QMainWindow* main_window() = 0;
    /// The tabs of the message window.
    virtual QTabWidget* message_tabs() = 0;
    /// Null when no workspace has that id.
    virtual QMdiArea* workspace(int id) = 0;
    virtual int current_workspace_id() const = 0;

    virtual ZelSignalIfNotification& notification() = 0;
    virtual ZelMeasurement& measurement() = 0;
    /// Runs an edit of the configuration unless a measurement runs; a start that falls due meanwhile waits for it.
    virtual void while_idle(const std::function<void()>& edit) { edit(); }
    /// Writes to the message window; a line ends with "\n".
    virtual void log_message(ZelLogLevel level, const QString& text) = 0;
};

/// The main window as data windows and plug-ins see it. Without a host the queries answer null and the operations do
/// nothing. GUI thread only, but for the remote-control flag.
class ZelSysIf : public QObject {
    Q_OBJECT

public:
    static ZelSysIf& global();

    /// The main window enters itself when it is built, and null before it takes itself apart.
    void set_host(ZelSysHost* host) { host_ = host; }
    ZelSysHost* host() const { return host_; }

    QMainWindow* main_window() const;
    /// The workspace on show.
    QMdiArea* main_workspace() const;
    int main_workspace_id() const;
    /// The background of every second row of a list.
    static QColor alternate_row_color() { return {235, 235, 235}; }

    /// For dialogs under which no measurement may start. Without a host the edit just runs.
    void while_idle(const std::function<void()>& edit) const;
    void log_message(ZelLogLevel level, const QString& text) const;
    /// Gives the log a tab of the message window, in place of the one it has.
    void create_log_window(ZelSysLog& log) const;
    void remove_log_window(ZelSysLog& log) const;

    /// Under remote control nobody is there to answer a question.
    bool is_remote_controlled() const { return remote_controlled_; }
    void set_remote_controlled(bool on) { remote_controlled_ = on; }

signals:
    /// A data window was opened, changed or deleted.
    void configuration_changed();

private:
    ZelSysIf() = default;

    ZelSysHost* host_ = nullptr;
    std::atomic<bool> remote_controlled_ = false;
};
