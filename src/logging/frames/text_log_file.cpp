#include "logging/frames/text_log_file.h"

#include "can/can_if.h"

namespace {

constexpr std::string_view line_end = "\r\n";
constexpr std::size_t longest_line = 4095;
/// Lines gather to blocks of this size, which the file writes as they are, without copying them into its buffer.
constexpr std::size_t block_size = 128 * 1024;
/// A frame's milliseconds have 32 bits.
constexpr uint64_t time_range_us = (uint64_t(1) << 32) * 1000;

bool ends_within_a_line(const QString& path, int64_t size)
{
    LogInput file;
    return size > 0 && file.open(path) && file.seek(size - 1) && file.read(1) != "\n";
}

} // namespace

void TextLogFile::look_at_interface()
{
    const auto* can = dynamic_cast<const ZelCanIf*>(signal_if());
    databases_ = can && !can->databases().clusters().empty() ? &can->databases() : nullptr;
    message_protocol_ = can ? can->message_protocol() : nullptr;
}

void TextLogFile::write_header()
{
    look_at_interface();
    // With room for a line beyond a block, so that a line of the usual length allocates nothing.
    block_.reserve(block_size + 2 * (longest_line + 1));
    block_.clear();
    if (ends_within_a_line(path(), output().size()))
        block_.append(line_end);
    write_header_lines();
}

bool TextLogFile::write_frame(const CanFrame& frame)
{
    format_frame(block_, frame);
    block_.append(line_end);
    return block_.size() < block_size || write_gathered();
}

void TextLogFile::write_line(std::string_view line)
{
    block_.append(line);
    block_.append(line_end);
    if (block_.size() >= block_size)
        write_gathered();
}

bool TextLogFile::write_gathered()
{
    const bool written = block_.size() == 0 || output().write(block_.text());
    block_.clear();
    return written;
}

LogFileError TextLogFile::begin_reading()
{
    look_at_interface();
    read_options_ = {.abs_time = false};
    time_sum_us_ = 0;
    return LogFileError::Success;
}

LogFileError TextLogFile::read_frame(CanFrame& frame)
{
    frame = {};
    if (!input().is_open())
        return LogFileError::NoFilename;

    while (const auto text = input().read_line(longest_line)) {
        LogLineScanner line(*text);
        line.skip_blanks();
        if (!line.at_digit()) {
            read_header_line(line.rest());
            continue;
        }
        const auto result = read_timed_line(line, frame);
        if (result != LogFileError::Success)
            frame = {};
        if (result)
            return *result;
    }
    return input().end_reason();
}

void TextLogFile::set_line_time(CanFrame& frame, uint64_t time_us)
{
    time_sum_us_ = (time_us + (read_options_.abs_time ? 0 : time_sum_us_)) % time_range_us;
    frame.set_time_us(int64_t(time_sum_us_));
}
