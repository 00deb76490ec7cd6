#pragma once

#include "logging/frames/log_file_error.h"

#include <QFile>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Reads a file of any size through a window. The views it hands out last until its next call.
class LogInput {
public:
    bool open(const QString& path);
    void close();
    bool is_open() const { return file_.isOpen(); }
    int64_t size() const { return file_.size(); }

    /// The next `count` bytes, or fewer where the file ends. The caller bounds the count.
    std::string_view peek(std::size_t count);
    std::string_view read(std::size_t count);
    void skip(uint64_t count);
    bool seek(int64_t offset);
    /// The next line without its LF or CR LF. What lies beyond `max_length` characters is dropped.
    std::optional<std::string_view> read_line(std::size_t max_length);

    /// Why fewer bytes came than were asked for.
    LogFileError end_reason() const { return failed_ ? LogFileError::ReadError : LogFileError::EndOfFile; }

private:
    void skip_line();

    QFile file_;
    std::vector<char> window_;
    std::size_t position_ = 0;   ///< of the next byte in the window
    std::size_t window_end_ = 0; ///< behind the bytes read into the window
    std::string long_line_;
    bool failed_ = false;
};
