#include "platform/system_info.h"

#include <QFile>
#include <QSysInfo>

QString platform::program_path()
{
    return QFile::symLinkTarget("/proc/self/exe");
}

QString platform::os_text()
{
    return QSysInfo::prettyProductName() + ' ' + QSysInfo::kernelVersion();
}
