#include "app/recent_files.h"

#include "base/settings.h"

#include <QFileInfo>

// The keys are the letters from "a", the newest, to "t". Each character of a value is one byte of the name's UTF-8.

namespace {

constexpr auto group = "ConfigLRU";
constexpr int capacity = 20;

QString key_of(int position)
{
    return QChar('a' + position);
}

} // namespace

ZelRecentList read_recent_files()
{
    ZelSettings settings;
    settings.begin_group(group);
    ZelRecentList recent(capacity);
    for (int position = capacity - 1; position >= 0; --position) {
        if (const QString stored = settings.read_string(key_of(position)); !stored.isEmpty())
            recent.add(QString::fromUtf8(stored.toLatin1()));
    }
    return recent;
}

void write_recent_files(const ZelRecentList& recent)
{
    ZelSettings settings;
    settings.begin_group(group);
    for (int position = 0; position < recent.count(); ++position) {
        const QString path = QFileInfo(recent.at(position)).absoluteFilePath();
        settings.write_string(key_of(position), QString::fromLatin1(path.toUtf8()));
    }
}
