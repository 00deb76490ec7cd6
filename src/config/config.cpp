#include "config/config.h"

#include "base/utf8.h"
#include "config/config_parser.h"
#include "config/config_writer.h"
#include "platform/output_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdarg>

namespace {
Q_LOGGING_CATEGORY(trace_log, "zel.trace", QtWarningMsg)
}

int PnxConfig::read()
{
    const auto fail = [this](const QString& reason) {
        read_error_ = reason;
        return -1;
    };
    const QString too_large = tr("'%1' is larger than %2 MiB").arg(file_name_).arg(largest_file >> 20);
    read_error_.clear();
    const QFileInfo info(file_name_);
    if (file_name_.isEmpty() || !info.exists())
        return fail(tr("'%1' does not exist").arg(file_name_));
    if (!info.isFile())
        return fail(tr("'%1' is no regular file").arg(file_name_));
    if (info.size() > largest_file)
        return fail(too_large);

    QFile file(file_name_);
    if (!file.open(QFile::ReadOnly))
        return fail(tr("'%1' cannot be opened: %2").arg(file_name_, file.errorString()));
    // The file may have grown since it was looked at.
    const QByteArray text = file.read(largest_file + 1);
    if (file.error() != QFile::NoError)
        return fail(tr("'%1' cannot be read: %2").arg(file_name_, file.errorString()));
    if (text.size() > largest_file)
        return fail(too_large);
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
