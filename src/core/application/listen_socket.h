#pragma once

#include <QPointer>
#include <QTcpServer>

/// The back channel for a help viewer: listens on a free port of this machine only and keeps the latest connection.
/// Nothing travels over it.
class ZelListenSocket : public QTcpServer {
    Q_OBJECT

public:
    explicit ZelListenSocket(QObject* parent = nullptr);

private:
    void keep_latest_connection();

    QPointer<QTcpSocket> connection_;
};
