#include "base/regular_file.h"

#include <QFile>
#include <QFileInfo>

std::optional<QByteArray> read_regular_file(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError || !file.atEnd())
        return std::nullopt;
    return bytes;
}
