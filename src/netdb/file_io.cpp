#include "netdb/file_io.h"

#include "netdb/cluster.h"
#include "netdb/log_sink.h"

#include <QLoggingCategory>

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

void CANdbFileIo::log(int line, const std::string& text) const
{
    report(sink_, &CANdbLogSink::log, line, file_name_, text);
}

void CANdbFileIo::error(int line, const std::string& text) const
{
    report(sink_, &CANdbLogSink::error, line, file_name_, text);
}

void CANdbFileIo::warning(int line, const std::string& text) const
{
    report(sink_, &CANdbLogSink::warning, line, file_name_, text);
}
