#pragma once

#include <QLoggingCategory>
#include <QString>

#include <cstdarg>

Q_DECLARE_LOGGING_CATEGORY(runtime_log)

/// Formats the text of a printf-style log call, whatever the locale, and cuts it to 500 characters.
QString format_log_text(const char* format, va_list arguments) Q_ATTRIBUTE_FORMAT_PRINTF(1, 0);
