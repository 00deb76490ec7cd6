#pragma once

#include "platform/user_service.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QEvent;
class QLocalServer;

/// The analyser as a background service that measures without a user. The interactive program installs and controls
/// it; the service process answers over a local socket that only the same user can reach, one line a request.
class ZelService : public QObject {
    Q_OBJECT

public:
    static constexpr int could_not_start = -4;

    ZelService();

    // The interactive program's side. All answer whether they worked.

    /// Works before the Qt application exists.
    bool is_installed() const { return unit_.is_installed(); }
    /// True when a service process answers that it measures.
    bool is_running() const;
    bool install(const QString& configuration_file) const;
    bool uninstall() const { return unit_.uninstall(); }
    /// Has the service measure, starting its process when there is none.
    bool send_resume() const;
    bool send_pause() const;

    // The service process's side

    /// Takes the socket and SIGTERM: 0, or `could_not_start` when another service process lives.
    int listen();
    /// Requests are posted to this receiver as events. Without one they do nothing.
    void set_main_window(QObject* main_window) { main_window_ = main_window; }
    /// The main window reports every start and stop. Outside the service process nobody asks.
    void report_running(bool running) { measuring_ = running; }

private:
    void accept_connections();
    void serve(const QByteArray& request);
    void pause();
    void resume();
    void stop();
    void user(int code);
    void post(std::unique_ptr<QEvent> event);

    platform::UserService unit_;
    QLocalServer* server_ = nullptr;
    QPointer<QObject> main_window_;
    bool measuring_ = false;
};
