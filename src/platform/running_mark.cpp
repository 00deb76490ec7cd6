#include "platform/running_mark.h"

#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace platform {

Descriptor hold_running_mark(const QString& name)
{
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory.isEmpty())
        return {};
    const QByteArray path = QFile::encodeName(directory + '/' + name);
    Descriptor file(open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    // This waits out a program that is just testing the lock.
    if (file && flock(file.handle(), LOCK_SH) != 0)
        return {};
    return file;
}

} // namespace platform
