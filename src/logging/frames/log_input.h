#pragma once

#include "logging/frames/log_file_error.h"

#include <QFile>

#include <algorithm>
#include <cstring>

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
    /// What the window holds from the next byte on, of which the caller may take a part with `consume`.
    std::string_view buffered() const { return {window_.data() + position_, window_end_ - position_}; }
    void consume(std::size_t count) { position_ += std::min(count, window_end_ - position_); }

    /// The next line without its LF or CR LF. What lies beyond `max_length` characters is dropped.
    std::optional<std::string_view> read_line(std::size_t max_length)
    {
        // Most lines end within the window, and are only looked at where they lie.
        const char* const start = window_.data() + position_;
        const std::size_t searched = std::min(window_end_ - position_, max_length);
        const auto* const end = searched > 0 ? static_cast<const char*>(std::memchr(start, '\n', searched)) : nullptr;
        if (end == nullptr)
            return read_line_beyond_window(max_length);
        position_ += std::size_t(end - start) + 1;
        return without_return(std::string_view(start, std::size_t(end - start)));
    }

    /// Why fewer bytes came than were asked for.
    LogFileError end_reason() const { return failed_ ? LogFileError::ReadError : LogFileError::EndOfFile; }

private:
    static std::string_view without_return(std::string_view line)
    {
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        return line;
    }
    std::optional<std::string_view> read_line_beyond_window(std::size_t max_length);
    void skip_line();

    QFile file_;
    std::vector<char> window_;
    std::size_t position_ = 0;   ///< of the next byte in the window
    std::size_t window_end_ = 0; ///< behind the bytes read into the window
    std::string long_line_;
    bool failed_ = false;
};
