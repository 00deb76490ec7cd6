#include "config/config.h"

#include "base/utf8.h"
#include "config/config_parser.h"
#include "config/config_writer.h"
#include "platform/output_file.h"

#include <QFile>
#include <QLoggingCategory>

#include <cstdarg>

namespace {
Q_LOGGING_CATEGORY(trace_log, "zel.trace", QtWarningMsg)
}

int PnxConfig::read()
{
    QFile file(file_name_);
    if (file_name_.isEmpty() || !file.open(QFile::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    if (file.error() != QFile::NoError)
        return -1;
    parse(as_view(text));
    return 0;
}

int PnxConfig::write_to(const QString& file_name) const
{
    return !file_name.isEmpty() && platform::write_file_atomically(file_name, to_text()) ? 0 : -1;
}

void PnxConfig::parse(std::string_view text)
{
    parse_config_sections(text, *this);
}

std::string PnxConfig::to_text() const
{
    return config_sections_text(*this);
}

void pnx_debug(const char* format, ...)
{
    if (!format || !trace_log().isDebugEnabled())
        return;
    va_list arguments;
    va_start(arguments, format);
    QString text = QString::vasprintf(format, arguments);
    va_end(arguments);
    if (text.endsWith('\n'))
        text.chop(1);
    qCDebug(trace_log).noquote() << text;
}
