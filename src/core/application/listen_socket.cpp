#include "core/application/listen_socket.h"

#include <QLoggingCategory>
#include <QTcpSocket>

namespace {
Q_LOGGING_CATEGORY(help_log, "zel.help", QtWarningMsg)
}

ZelListenSocket::ZelListenSocket(QObject* parent) : QTcpServer(parent)
{
    setMaxPendingConnections(1);
    connect(this, &QTcpServer::newConnection, this, &ZelListenSocket::keep_latest_connection);
    if (!listen(QHostAddress::LocalHost))
        qCDebug(help_log) << errorString();
}

void ZelListenSocket::keep_latest_connection()
{
    while (QTcpSocket* connection = nextPendingConnection()) {
        qCDebug(help_log, "Incoming connection from Helpwindow ...");
        // Nobody reads, so what a peer sends must not pile up.
        connection->setReadBufferSize(1);
        delete connection_;
        connection_ = connection;
    }
}
