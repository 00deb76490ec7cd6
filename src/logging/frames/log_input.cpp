#include "logging/frames/log_input.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t block_size = 64 * 1024;

} // namespace

bool LogInput::open(const QString& path)
{
    close();
    file_.setFileName(path);
    return file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void LogInput::close()
{
    file_.close();
    position_ = window_end_ = 0;
    failed_ = false;
}

std::string_view LogInput::peek(std::size_t count)
{
    while (window_end_ - position_ < count && is_open() && !failed_) {
        // What is left moves to the front, and a block follows it. The buffer only grows, so it is cleared only then.
        const std::size_t kept = window_end_ - position_;
        if (kept > 0)
            std::memmove(window_.data(), window_.data() + position_, kept);
        position_ = 0;
        if (window_.size() < kept + block_size)
            window_.resize(kept + block_size);
        const qint64 added = file_.read(window_.data() + kept, block_size);
        window_end_ = kept + std::size_t(std::max<qint64>(added, 0));
        failed_ = added < 0;
        if (added == 0)
            break;
    }
    return std::string_view(window_.data(), window_end_).substr(position_, count);
}

std::string_view LogInput::read(std::size_t count)
{
    const std::string_view bytes = peek(count);
    position_ += bytes.size();
    return bytes;
}

void LogInput::skip(uint64_t count)
{
    while (count > 0 && !peek(1).empty())
        count -= read(std::min<uint64_t>(count, block_size)).size();
}

bool LogInput::seek(int64_t offset)
{
    position_ = window_end_ = 0;
    return file_.seek(offset);
}

std::optional<std::string_view> LogInput::read_line_beyond_window(std::size_t max_length)
{
    std::string_view line = peek(max_length);
    if (line.empty())
        return std::nullopt;

    if (const std::size_t end = line.find('\n'); end != line.npos) {
        line = line.substr(0, end);
        position_ += end + 1;
    } else {
        line = long_line_ = line;
        skip_line();
    }
    return without_return(line);
}

void LogInput::skip_line()
{
    for (std::string_view rest; !(rest = peek(block_size)).empty(); position_ += rest.size()) {
        if (const std::size_t end = rest.find('\n'); end != rest.npos) {
            position_ += end + 1;
            return;
        }
    }
}
