#pragma once

#include "support/files.h"
#include "support/gui.h"
#include "targets/udp_peer.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace test_support {

/// A measuring module on its own loopback address, served by a script that speaks the web service without any SOAP
/// library of ours, and keeps every request body.
class MsxModule {
public:
    /// 127.0.23.<last>, with the module's options (see the script).
    MsxModule(uint8_t last, const QStringList& options) : address_(loopback(last, 23))
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start("/usr/bin/python3",
                       QStringList{ZEL_TEST_DATA_DIR + "/msx_module.py", address(), requests_.path()} + options);
        EXPECT_TRUE(wait_until([&] { return process_.canReadLine(); }, 20'000)) << "the module did not start";
        EXPECT_EQ(process_.readLine().trimmed(), "ready");
    }
    ~MsxModule()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished();
    }

    QString address() const { return QString("127.0.23.%1").arg(address_ & 0xff); }

    /// The request bodies in their order, as files.
    QStringList requests() const
    {
        QStringList paths;
        for (const QString& name : QDir(requests_.path()).entryList({"*.xml"}, QDir::Files, QDir::Name))
            paths.append(requests_.path() + "/" + name);
        return paths;
    }
    /// The operations asked for, in order.
    QStringList operations() const
    {
        QStringList names;
        for (const QString& path : requests())
            names.append(QFileInfo(path).completeBaseName().section('-', 1));
        return names;
    }

private:
    uint32_t address_;
    TempDir requests_;
    QProcess process_;
};

} // namespace test_support
