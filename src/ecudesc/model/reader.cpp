#include "ecudesc/model/reader.h"

#include <QFile>

namespace {

constexpr std::size_t longest_log_line = 500;

/// Well within what a `QByteArray` can hold, also after conversion to UTF-8.
constexpr qint64 largest_file = qint64(1) << 30;

} // namespace

void PhReader::log(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = ph_format(longest_log_line, format, arguments);
    va_end(arguments);
    if (listener_)
        listener_->print_line("%s", text.c_str());
    else
        listener().print("-: %s", text.c_str());
}

std::optional<QByteArray> ph_read_file(const std::string& file_name)
{
    QFile file(QString::fromStdString(file_name));
    if (file_name.empty() || !file.open(QIODevice::ReadOnly) || file.size() > largest_file)
        return std::nullopt;
    QByteArray bytes = file.read(file.size());
    return file.error() == QFile::NoError ? std::optional(std::move(bytes)) : std::nullopt;
}
