#include "netdb/file_io.h"

#include "netdb/cluster.h"
#include "netdb/log_sink.h"
#include "netdb/text_encoding.h"
#include "netdb/text_scanner.h"

#include <QFile>
#include <QLoggingCategory>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(netdb_log, "zel.netdb", QtCriticalMsg)

using SinkOperation = void (CANdbLogSink::*)(int, const std::string&, const std::string&);

void report(CANdbLogSink* sink, SinkOperation operation, int line, const std::string& file, const std::string& text)
{
    if (sink)
        (sink->*operation)(line, file, text);
    else
        qCDebug(netdb_log, "%s:%d: %s", file.c_str(), line, text.c_str());
}

/// The whole of a plain file through the standard library, which reaches its first read sooner than QFile; nothing
/// when anything fails, so that QFile then tells why.
std::optional<std::string> read_directly(const std::string& name)
{
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(name, failure);
    if (failure || size > std::string().max_size())
        return std::nullopt;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::nullopt;
    std::string bytes(std::size_t(size), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    // To the end of a file that grew meanwhile
    char more[4096];
    while (const std::size_t count = std::fread(more, 1, sizeof more, file.get()))
        bytes.append(more, count);
    if (std::ferror(file.get()))
        return std::nullopt;
    return bytes;
}

} // namespace

void CANdbFileIo::set_cluster_name(CANdbCluster& cluster) const
{
    constexpr int max_name_length = 100;
    if (file_name_.empty()) {
        cluster.set_name("unkown");
        return;
    }
    const size_t separator = file_name_.find_last_of("\\/");
    const std::string base = file_name_.substr(separator == std::string::npos ? 0 : separator + 1);
    cluster.set_name(QString::fromStdString(base.substr(0, base.find('.'))).left(max_name_length).toStdString());
}

int CANdbFileIo::load_text(CANdbCluster& cluster, TextParser parse)
{
    if (file_name_.empty())
        return failure;
    if (std::optional<std::string> bytes = read_directly(file_name_))
        return parse_text(cluster, parse, std::move(*bytes));
    QFile file(QString::fromStdString(file_name_));
    std::string bytes;
    if (file.open(QIODevice::ReadOnly)) {
        // One buffer of the file's size, which the text is made of in place
        bytes.resize(std::size_t(std::max<qint64>(file.size(), 0)));
        bytes.resize(std::size_t(std::max<qint64>(file.read(bytes.data(), qint64(bytes.size())), 0)));
        if (!file.atEnd())
            bytes += file.readAll().toStdString();
    }
    if (file.error() != QFileDevice::NoError) {
        error(0, tr("Unable to read the file: %1").arg(file.errorString()));
        return file_error;
    }
    return parse_text(cluster, parse, std::move(bytes));
}

int CANdbFileIo::parse_text(CANdbCluster& cluster, TextParser parse, std::string bytes)
{
    CANdbCluster contents;
    try {
        parse(decode_database_text(std::move(bytes)), contents, *this);
    } catch (const TextScanner::Error& fault) {
        error(fault.line, fault.text);
        return syntax_error;
    }
    cluster.take_contents(contents);
    set_loaded();
    return success;
}

void CANdbFileIo::log(int line, const QString& text) const
{
    report(sink_, &CANdbLogSink::log, line, file_name_, text.toStdString());
}

void CANdbFileIo::error(int line, const QString& text) const
{
    report(sink_, &CANdbLogSink::error, line, file_name_, text.toStdString());
}

void CANdbFileIo::warning(int line, const QString& text) const
{
    report(sink_, &CANdbLogSink::warning, line, file_name_, text.toStdString());
}
