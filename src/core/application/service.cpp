#include "core/application/service.h"

#include "interfaces/runtime_events.h"
#include "platform/system_info.h"
#include "platform/termination.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cstdio>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(service_log, "zel.service", QtWarningMsg)

constexpr auto service_name = "Zel";
constexpr int answer_time_limit_ms = 2000;
constexpr int longest_line = 64;
constexpr auto running_answer = "running";
constexpr auto paused_answer = "paused";

QString socket_path()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/zel-service";
}

/// Nothing when no service process listens; an empty answer from one that is too busy to give any.
std::optional<QByteArray> ask_service(const QByteArray& request)
{
    QLocalSocket socket;
    socket.connectToServer(socket_path());
    if (!socket.waitForConnected(answer_time_limit_ms))
        return std::nullopt;
    socket.write(request + '\n');
    while (!socket.canReadLine() && socket.waitForReadyRead(answer_time_limit_ms)) {
    }
    return socket.readLine(longest_line).trimmed();
}

} // namespace

ZelService::ZelService() : unit_(service_name, "Zel Background Service") {}

bool ZelService::is_running() const
{
    return ask_service("status") == running_answer;
}

bool ZelService::install(const QString& configuration_file) const
{
    return !configuration_file.isEmpty() &&
           unit_.install(platform::program_path(), {"-service", QFileInfo(configuration_file).absoluteFilePath()});
}

bool ZelService::send_resume() const
{
    return ask_service("resume") || unit_.start();
}

bool ZelService::send_pause() const
{
    return ask_service("pause").has_value();
}

int ZelService::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket that nobody answers on was left by a process that died.
    if (ask_service("status") || !QLocalServer::removeServer(socket_path()) || !server_->listen(socket_path())) {
        std::fprintf(stderr, "The service %s could not start\n", service_name);
        return could_not_start;
    }
    connect(server_, &QLocalServer::newConnection, this, &ZelService::accept_connections);

    auto* termination = new QSocketNotifier(platform::catch_termination_request(), QSocketNotifier::Read, this);
    connect(termination, &QSocketNotifier::activated, this, [this, termination] {
        termination->setEnabled(false);
        stop();
    });
    return 0;
}

void ZelService::accept_connections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setReadBufferSize(longest_line);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            serve(socket->readLine().trimmed());
            socket->write(QByteArray(measuring_ ? running_answer : paused_answer) + '\n');
            socket->disconnectFromServer();
        });
    }
}

void ZelService::serve(const QByteArray& request)
{
    const QByteArrayList words = request.split(' ');
    if (words[0] == "pause")
        pause();
    else if (words[0] == "resume")
        resume();
    else if (words[0] == "stop")
        stop();
    else if (words[0] == "user")
        user(words.value(1).toInt());
}

void ZelService::pause()
{
    qCDebug(service_log, "ZelService::pause");
    post(std::make_unique<ZelStopMeasurementEvent>());
}

void ZelService::resume()
{
    qCDebug(service_log, "ZelService::resume");
    post(std::make_unique<ZelStartMeasurementEvent>());
}

void ZelService::stop()
{
    qCDebug(service_log, "ZelService::stop");
    post(std::make_unique<ZelExitProgramEvent>(0));
}

void ZelService::user(int code)
{
    qCDebug(service_log, "ZelService::user, code=%d", code);
}

void ZelService::post(std::unique_ptr<QEvent> event)
{
    if (main_window_)
        QCoreApplication::postEvent(main_window_, event.release());
}
