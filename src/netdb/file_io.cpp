#include "netdb/file_io.h"

#include "netdb/cluster.h"
#include "netdb/log_sink.h"
#include "netdb/text_encoding.h"
#include "netdb/text_scanner.h"
#include "platform/consumed_file.h"
#include "platform/resident_heap.h"

#include <QFile>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <optional>

namespace {

Q_LOGGING_CATEGORY(netdb_log, "zel.netdb", QtCriticalMsg)

/// About what a database takes on the heap while it is read, for each byte of its text. Less than it takes in all: the
/// pages made resident for it at once come on top of the text's own, which go only as it is read.
constexpr double heap_bytes_per_text_byte = 1.5;

using SinkOperation = void (CANdbLogSink::*)(int, const std::string&, const std::string&);

void report(CANdbLogSink* sink, SinkOperation operation, int line, const std::string& file, const std::string& text)
{
    if (sink)
        (sink->*operation)(line, file, text);
    else
        qCDebug(netdb_log, "%s:%d: %s", file.c_str(), line, text.c_str());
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
    // A plain file is read straight into pages that the parser gives back as it goes; QFile serves the rest, and tells
    // why a file cannot be read.
    if (std::optional<platform::ConsumedFile> file = platform::ConsumedFile::read(file_name_))
        return parse_file(cluster, parse, *file);
    QFile file(QString::fromStdString(file_name_));
    std::string bytes;
    if (file.open(QIODevice::ReadOnly)) {
        // One buffer of the file's size, which the text is made of in place
        bytes.resize(std::size_t(std::max<qint64>(file.size(), 0)));
        bytes.resize(std::size_t(std::max<qint64>(file.read(bytes.data(), qint64(bytes.size())), 0)));
        // A pipe has no size and is read to its end.
        if (file.isSequential() || !file.atEnd())
            bytes += file.readAll().toStdString();
    }
    if (file.error() != QFileDevice::NoError) {
        error(0, tr("Unable to read the file: %1").arg(file.errorString()));
        return file_error;
    }
    return parse_text(cluster, parse, std::move(bytes));
}

int CANdbFileIo::parse_file(CANdbCluster& cluster, TextParser parse, platform::ConsumedFile& file)
{
    const std::span<char> bytes = file.bytes();
    const std::optional<std::string_view> text = prepare_utf8_text(bytes);
    if (!text) {
        // The file's pages go once they are converted, before the text is read.
        const std::string converted = decode_windows_text({bytes.data(), bytes.size()});
        file.release();
        return parse_prepared(cluster, parse, converted);
    }
    consumed_file_ = &file;
    platform::ResidentHeapReserve reserve(std::size_t(double(text->size()) * heap_bytes_per_text_byte));
    heap_reserve_ = &reserve;
    const auto forget = qScopeGuard([this] {
        consumed_file_ = nullptr;
        heap_reserve_ = nullptr;
    });
    return parse_prepared(cluster, parse, *text);
}

int CANdbFileIo::parse_text(CANdbCluster& cluster, TextParser parse, std::string bytes)
{
    return parse_prepared(cluster, parse, decode_database_text(std::move(bytes)));
}

int CANdbFileIo::parse_prepared(CANdbCluster& cluster, TextParser parse, std::string_view text)
{
    CANdbCluster contents;
    try {
        parse(text, contents, *this);
    } catch (const TextScanner::Error& fault) {
        error(fault.line, fault.text);
        return syntax_error;
    }
    cluster.take_contents(contents);
    set_loaded();
    return success;
}

void CANdbFileIo::text_consumed(const char* position) const
{
    if (consumed_file_)
        consumed_file_->release_before(position);
    if (heap_reserve_)
        heap_reserve_->keep_up();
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
