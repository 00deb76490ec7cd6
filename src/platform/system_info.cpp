#include "platform/system_info.h"

#include <QFile>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

QString platform::program_path()
{
    return QFile::symLinkTarget("/proc/self/exe");
}

QString platform::os_text()
{
    return QSysInfo::prettyProductName() + ' ' + QSysInfo::kernelVersion();
}

QString platform::get_user_name()
{
    const passwd* entry = getpwuid(getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}
