#include "logging/frames/text_log_file.h"

#include "can/can_if.h"

namespace {

constexpr std::string_view line_end = "\r\n";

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
    if (ends_within_a_line(path(), output().size()))
        output().write(line_end);
    write_header_lines();
}

bool TextLogFile::write_frame(const CanFrame& frame)
{
    line_.clear();
    format_frame(line_, frame);
    line_.append(line_end);
    return output().write(line_.text());
}

void TextLogFile::write_line(std::string_view line)
{
    output().write(line);
    output().write(line_end);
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
    for (;;) {
        // Only an open file has bytes in the window.
        if (const std::size_t taken = read_whole_line(input().buffered(), frame)) {
            input().consume(taken);
            return LogFileError::Success;
        }
        if (!input().is_open())
            return LogFileError::NoFilename;
        const auto text = input().read_line(line_limit);
        if (!text)
            break;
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
