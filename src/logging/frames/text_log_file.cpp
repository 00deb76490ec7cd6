#include "logging/frames/text_log_file.h"

#include "can/can_if.h"

namespace {

constexpr std::string_view line_end = "\r\n";
/// Lines gather to blocks, which the file writes as they are, without copying them into its buffer. A block ends where
/// the file reaches a multiple of this size, so that the system is handed whole pages, unless the file is appended to.
constexpr std::size_t block_size = 256 * 1024;
/// Beyond a block, for the line that fills it
constexpr std::size_t longest_line = 4096;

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
    // Another log may append to the same file. Its writes land between ours, so each of ours must end with a line.
    ends_blocks_at_file_blocks_ = settings().write_mode != LogWriteMode::append;
    block_room_ = room_to_block_end();
    if (ends_within_a_line(path(), output().size()))
        block_.append(line_end);
    write_header_lines();
}

bool TextLogFile::write_frame(const CanFrame& frame)
{
    format_frame(block_, frame);
    block_.append(line_end);
    return block_.size() < block_room_ || write_block();
}

void TextLogFile::write_line(std::string_view line)
{
    block_.append(line);
    block_.append(line_end);
    if (block_.size() >= block_room_)
        write_block();
}

bool TextLogFile::write_block()
{
    if (!ends_blocks_at_file_blocks_)
        return write_gathered();
    const bool written = output().write(block_.text().substr(0, block_room_));
    block_.remove_prefix(block_room_);
    block_room_ = room_to_block_end();
    return written;
}

bool TextLogFile::write_gathered()
{
    const bool written = block_.size() == 0 || output().write(block_.text());
    block_.clear();
    block_room_ = room_to_block_end();
    return written;
}

std::size_t TextLogFile::room_to_block_end()
{
    return ends_blocks_at_file_blocks_ ? block_size - std::size_t(output().size()) % block_size : block_size;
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
