#pragma once

#include "platform/descriptor.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

/// A buffered file for recordings. The first failure sticks: every later operation, and `close`, returns false, so
/// that a writer may check once after many writes and still never misses one. Writing allocates nothing.
class OutputFile {
public:
    enum class Mode {
        truncate,   ///< an existing file is emptied
        append,     ///< an existing file is kept; writing starts at its end, and `write_at` may patch it
        create_new, ///< an existing file makes `open` fail
    };

    OutputFile() = default;
    /// Writes what is buffered. Call `close` to learn whether that worked.
    ~OutputFile() { close(); }

    bool open(const QString& path, Mode mode = Mode::truncate);
    bool is_open() const { return bool(file_); }

    bool write(std::string_view bytes);
    bool write(std::span<const uint8_t> bytes) { return write(as_text(bytes)); }
    /// Overwrites bytes written earlier, such as a count in a header. The write position stays.
    bool write_at(int64_t offset, std::string_view bytes);
    bool write_at(int64_t offset, std::span<const uint8_t> bytes) { return write_at(offset, as_text(bytes)); }
    /// Cuts the file to that size and goes on writing there.
    bool truncate(int64_t size);
    /// Hands the buffer to the system, where it survives the end of this process.
    bool flush();
    /// True when everything since `open` has been written.
    bool close();

    /// The size of the file, buffered bytes included: the offset of the next write.
    int64_t size() const { return flushed_size_ + int64_t(buffer_.size()); }
    bool failed() const { return error_ != 0; }
    /// The system's text for the first failure.
    QString error_text() const;

private:
    static std::string_view as_text(std::span<const uint8_t> bytes)
    {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
    bool write_through(std::string_view bytes);
    bool check(bool succeeded);

    Descriptor file_;
    std::string buffer_;
    int64_t flushed_size_ = 0;
    int error_ = 0;
};

/// Replaces the file by one with that content, or leaves it as it was and returns false with the reason in `error`.
/// Permissions and symbolic links are kept.
bool write_file_atomically(const QString& path, std::string_view content, QString* error = nullptr);

} // namespace platform
