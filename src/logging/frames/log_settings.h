#pragma once

#include <QString>

#include <cstdint>

class PnxConfigGroup;

/// The numbers of these two are stored in configuration files.
enum class LogWriteMode { append = 0, overwrite = 1, increment = 2, read = 3 };
enum class LogSizeMode { no_limit = 0, messages = 1, bytes = 2 };

/// What the loggers of all formats can be told.
struct LogSettings {
    bool active = false; ///< the user has enabled logging
    QString filename{};
    LogWriteMode write_mode = LogWriteMode::append;
    LogSizeMode size_mode = LogSizeMode::no_limit;
    uint32_t max_messages = 1000;
    uint32_t max_bytes = 1000; ///< counts frame records only
    bool delete_empty_files = false;
    uint32_t max_pretrigger_messages = 1000;
    bool enable_trigger = false;

    bool operator==(const LogSettings&) const = default;

    void write_configuration(PnxConfigGroup& group) const;
    /// A missing number is 0, unlike in a new logger.
    static LogSettings from_configuration(const PnxConfigGroup& group);
};
