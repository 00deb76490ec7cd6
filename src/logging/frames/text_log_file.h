#pragma once

#include "logging/frames/log_file.h"
#include "logging/frames/log_text.h"

class CANdbClusterList;
class ScriptMessageProtocol;

/// How a text log shows a frame.
struct TextLogOptions {
    /// The numbers are stored in configuration files; any other leaves the time column out.
    enum class TimeFormat { seconds = 0, clock = 1 };

    TimeFormat time_format = TimeFormat::clock;
    bool data_hex = true;
    bool id_hex = true;
    bool use_candb_for_id = true;
    bool abs_time = true;

    bool operator==(const TextLogOptions&) const = default;
};

/// What the text formats share: lines that end in CR LF, of which those that begin with a time may hold a frame, and
/// headers that say how to read the lines behind them.
class TextLogFile : public LogFile {
public:
    using LogFile::LogFile;

    /// For writing; a reader follows the headers of its file.
    const TextLogOptions& options() const { return options_; }
    void set_options(const TextLogOptions& options) { options_ = options; }

    LogFileError read_frame(CanFrame& frame) final;

protected:
    /// Of a line read, in characters; what lies beyond is dropped.
    static constexpr std::size_t line_limit = 4095;

    /// A frame's line that a reader takes as a whole, before it is taken apart as a line: the frame, and how many
    /// characters of `text` the line and its end take. Nothing to read it the general way, with the frame as it was.
    virtual std::size_t read_whole_line(std::string_view /*text*/, CanFrame& /*frame*/) { return 0; }

    virtual void write_header_lines() = 0;
    /// Appends the frame's line, without its end.
    virtual void format_frame(TextLine& line, const CanFrame& frame) = 0;
    /// Gets each line that does not begin with a digit, without its leading blanks.
    virtual void read_header_line(std::string_view line) = 0;
    /// Gets the other lines and a cleared frame. Nothing, to pass the line over.
    virtual std::optional<LogFileError> read_timed_line(LogLineScanner& line, CanFrame& frame) = 0;

    LogFileError begin_reading() override;
    void write_line(std::string_view line);
    /// Gives the frame the time of its line, which counts from the line before unless `read_options_` say otherwise.
    void set_line_time(CanFrame& frame, uint64_t time_us)
    {
        time_sum_us_ = (time_us + (read_options_.abs_time ? 0 : time_sum_us_)) % time_range_us;
        frame.set_time_us(int64_t(time_sum_us_));
    }

    /// Of the interface when the file was opened; null when it has none.
    const CANdbClusterList* databases() const { return databases_; }
    const ScriptMessageProtocol* message_protocol() const { return message_protocol_; }

    TextLogOptions read_options_;

private:
    /// A frame's milliseconds have 32 bits.
    static constexpr uint64_t time_range_us = (uint64_t(1) << 32) * 1000;

    void write_header() final;
    bool write_frame(const CanFrame& frame) final;
    /// Writes the block up to the end of the file's block, and keeps the rest of its last line for the next one; or,
    /// in a file that is appended to, the whole block.
    bool write_block();
    bool write_gathered() final;
    std::size_t room_to_block_end();
    std::size_t gathered_size() const final { return block_.size(); }
    void look_at_interface();

    TextLogOptions options_;
    const CANdbClusterList* databases_ = nullptr;
    const ScriptMessageProtocol* message_protocol_ = nullptr;
    /// The lines not yet handed to the file, which gets them a block at a time
    TextLine block_;
    /// The characters of `block_` that take the file to its next block end, or a whole block where it does not end
    /// there
    std::size_t block_room_ = 0;
    bool ends_blocks_at_file_blocks_ = false;
    uint64_t time_sum_us_ = 0;
};
