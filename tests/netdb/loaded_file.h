#pragma once

#include "netdb/cluster.h"
#include "netdb/file_format.h"
#include "netdb/log_sink.h"
#include "support/files.h"

#include <QDir>
#include <QFileInfo>

/// Keeps each remark as "line: text".
struct RecordingSink : CANdbLogSink {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::string last_file_name;

    void log(int, const std::string&, const std::string&) override {}
    void error(int line, const std::string& file_name, const std::string& text) override
    {
        errors.push_back(std::to_string(line) + ": " + text);
        last_file_name = file_name;
    }
    void warning(int line, const std::string&, const std::string& text) override
    {
        warnings.push_back(std::to_string(line) + ": " + text);
    }
};

/// A file read in the format that the registry has for its extension.
struct LoadedFile : RecordingSink {
    CANdbCluster cluster;
    int result;

    explicit LoadedFile(const QString& path)
    {
        register_network_database_formats();
        const auto* format = CANdbFileFormat::find_by_extension(QFileInfo(path).suffix().toStdString());
        const auto io = format->create_io(path.toStdString());
        io->set_log_sink(this);
        result = io->load(cluster);
    }
    LoadedFile(const QString& name, const QByteArray& content)
        : LoadedFile(test_support::TempDir().write(name, content))
    {
    }
};

/// The fixtures that match `pattern`, and the like files in the folders listed in ZEL_NETDB_CORPUS.
inline QStringList database_files(const QString& pattern)
{
    QStringList paths;
    const QStringList corpus = qEnvironmentVariable("ZEL_NETDB_CORPUS").split(':', Qt::SkipEmptyParts);
    for (const QString& folder : QStringList(ZEL_TEST_DATA_DIR) + corpus) {
        for (const QFileInfo& file : QDir(folder).entryInfoList({pattern}))
            paths << file.filePath();
    }
    return paths;
}
