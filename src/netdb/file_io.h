#pragma once

#include <QCoreApplication>

#include <string>
#include <string_view>

class CANdbCluster;
class CANdbLogSink;

namespace platform {
class ConsumedFile;
class ResidentHeapReserve;
} // namespace platform

/// Base of the readers and writers of network descriptions. File names and texts are UTF-8.
class CANdbFileIo {
    Q_DECLARE_TR_FUNCTIONS(CANdbFileIo)

public:
    /// Results of `load` and `save`.
    static constexpr int success = 0;
    static constexpr int failure = -1;    ///< no file name, or the format cannot do this
    static constexpr int file_error = -2; ///< the file cannot be opened, read or written
    static constexpr int syntax_error = -3;

    explicit CANdbFileIo(std::string file_name = {}) : file_name_(std::move(file_name)) {}
    virtual ~CANdbFileIo() = default;

    const std::string& file_name() const { return file_name_; }
    void set_file_name(std::string file_name) { file_name_ = std::move(file_name); }
    /// Without a sink, remarks go to the logging category "zel.netdb".
    void set_log_sink(CANdbLogSink* sink) { sink_ = sink; }

    /// Names the cluster after the file: its name without directory, up to the first dot.
    void set_cluster_name(CANdbCluster& cluster) const;

    virtual int load(CANdbCluster& cluster) = 0;
    virtual int save(const CANdbCluster& cluster) = 0;
    /// True once a `load` has filled a cluster.
    bool is_loaded() const { return loaded_; }

    void log(int line, const QString& text) const;
    void error(int line, const QString& text) const;
    void warning(int line, const QString& text) const;
    /// A parser that keeps nothing that points into its text calls this between statements, now and then: the text
    /// before `position` may then be given back.
    void text_consumed(const char* position) const;

protected:
    /// Fills an empty cluster from UTF-8 text, or throws a `TextScanner::Error`.
    using TextParser = void (*)(std::string_view text, CANdbCluster& cluster, const CANdbFileIo& io);

    /// The `load` of a text format. The cluster keeps its name, and on failure everything else too.
    int load_text(CANdbCluster& cluster, TextParser parse);
    void set_loaded() { loaded_ = true; }

private:
    int parse_file(CANdbCluster& cluster, TextParser parse, platform::ConsumedFile& file);
    int parse_text(CANdbCluster& cluster, TextParser parse, std::string bytes);
    int parse_prepared(CANdbCluster& cluster, TextParser parse, std::string_view text);

    std::string file_name_;
    CANdbLogSink* sink_ = nullptr;
    bool loaded_ = false;
    platform::ConsumedFile* consumed_file_ = nullptr;       ///< while a parser reads it
    platform::ResidentHeapReserve* heap_reserve_ = nullptr; ///< while a parser reads the consumed file
};
