#pragma once

#include "can/protocols/message_protocol.h"
#include "logging/frames/text_log_file.h"

#include <map>

/// The analyser's own text log: fixed columns for people to read, with message names, CAN FD and marker lines.
class LogFileAscii : public TextLogFile {
public:
    static constexpr const char* facility_name = "ASCII";

    using TextLogFile::TextLogFile;
    ~LogFileAscii() override { close(); }

    void write_configuration(PnxConfigGroup& group) const override;
    void read_configuration(const PnxConfigGroup& group) override;

protected:
    void write_header_lines() override;
    void format_frame(TextLine& line, const CanFrame& frame) override;
    void message(std::string_view text) override;
    void write_trailer() override;

    LogFileError begin_reading() override;
    void read_header_line(std::string_view line) override;
    std::optional<LogFileError> read_timed_line(LogLineScanner& line, CanFrame& frame) override;

private:
    // The columns between the time and those of a message type
    static constexpr std::size_t gap_width = 2;
    static constexpr std::size_t identifier_width = 20;
    static constexpr std::size_t flags_width = 5;
    static constexpr std::string_view error_frame_text = "ERROR FRAME";

    char* put_identifier(char* out, const CanFrame& frame) const;
    std::string_view message_name(const CanFrame& frame) const;

    LogFileError read_message_name(std::string_view name, CanFrame& frame);
    LogFileError read_data(LogLineScanner& line, CanFrame& frame) const;

    uint64_t frame_counter_ = 0;
    std::optional<uint32_t> previous_time_ms_;

    bool has_protocol_columns_ = false;
    std::unique_ptr<ScriptMessageProtocol> file_protocol_; ///< null when the file names an unknown one
    std::map<std::string, uint32_t, std::less<>> ids_of_names_;
};
