#include "interfaces/log_format.h"

Q_LOGGING_CATEGORY(runtime_log, "zel.runtime", QtWarningMsg)

QString format_log_text(const char* format, va_list arguments)
{
    constexpr int longest_text = 500;
    return QString::vasprintf(format, arguments).left(longest_text);
}
