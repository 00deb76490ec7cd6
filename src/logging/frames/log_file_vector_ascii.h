#pragma once

#include "logging/frames/text_log_file.h"

/// The ".asc" text log that many CAN tools exchange. It is written with up to eight data bytes a frame and times in
/// tenths of a millisecond; CAN FD lines are read too. Of the options, `data_hex` (which also holds for identifiers)
/// and `abs_time` count.
class LogFileVectorAscii : public TextLogFile {
public:
    static constexpr const char* facility_name = "ASCII (Vector)";

    using TextLogFile::TextLogFile;
    ~LogFileVectorAscii() override { close(); }

    void write_configuration(PnxConfigGroup& group) const override;
    void read_configuration(const PnxConfigGroup& group) override;

protected:
    void write_header_lines() override;
    void format_frame(TextLine& line, const CanFrame& frame) override;
    void write_trailer() override;

    void read_header_line(std::string_view line) override;
    std::optional<LogFileError> read_timed_line(LogLineScanner& line, CanFrame& frame) override;

private:
    uint64_t ticks_to_write(const CanFrame& frame);

    std::size_t read_whole_line(std::string_view text, CanFrame& frame) override;

    /// A classic frame's line as this writer writes it, whose fields stand in their columns, from its time at `at` up
    /// to `end`: the frame, and what `behind` answers for the end of its data (null for a line that goes on some
    /// other way). Null for any other line, which the general reading then takes, with the frame as it was.
    template <class Behind>
    const char* read_own_layout(const char* at, const char* end, CanFrame& frame, Behind behind);
    bool read_own_layout_line(LogLineScanner line, CanFrame& frame);
    std::optional<LogFileError> read_classic_frame(LogLineScanner& line, CanFrame& frame) const;
    bool read_fd_frame(LogLineScanner& line, CanFrame& frame) const;
    bool read_message_name(std::string_view name, CanFrame& frame) const;
    int read_radix() const { return radix_of(read_options_.data_hex); }

    std::optional<uint64_t> previous_ticks_;
};
