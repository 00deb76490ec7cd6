//         Time        CAN Identifier  Flags   DLC Data                          Counter Ch
//  0:00:01.234                   123           3  01 02 03                            1  0
//  0:00:01.240  EngineSpeed           X  T     2  10 27                               2  1
//
// The interface's message type adds columns before the data length and behind the channel.

#include "logging/frames/log_file_ascii.h"

#include "base/utf8.h"
#include "config/config_group.h"
#include "logging/frames/log_text.h"
#include "netdb/cluster_list.h"

namespace {

constexpr std::size_t title_indent = 33;
constexpr std::size_t separator_width = 88;
constexpr std::size_t seconds_width = 8;
constexpr std::size_t length_width = 3;
constexpr std::size_t length_column_width = 5;
constexpr std::size_t hex_data_width = 25;
constexpr std::size_t decimal_data_width = 33;
constexpr std::size_t counter_width = 12;
constexpr std::size_t channel_width = 3;

struct FlagLetter {
    std::size_t place;
    char letter;
    uint32_t flag;
};

/// Of two letters for one place the earlier one wins.
constexpr FlagLetter flag_letters[] = {
    {0, 'X', CANMSG_FLAG_EXT_ID},     {1, 'W', CANMSG_FLAG_WAKEUP}, {1, 'E', CANMSG_FLAG_NERR},
    {1, 'L', CANMSG_FLAG_FDF},        {2, 'R', CANMSG_FLAG_REMOTE}, {2, '+', CANMSG_FLAG_BRS},
    {3, 'T', CANMSG_FLAG_TXACK},      {3, 'Q', CANMSG_FLAG_TXRQ},   {4, 'o', CANMSG_FLAG_SW_OVERRUN},
    {4, '#', CANMSG_FLAG_HW_OVERRUN},
};
/// These describe the reception, not the frame, and are not read back.
constexpr uint32_t reception_flags = CANMSG_FLAG_NERR | CANMSG_FLAG_SW_OVERRUN | CANMSG_FLAG_HW_OVERRUN;

enum class ColumnPlace { before_length, after_channel };

/// Calls `visit(index, width)` for the columns that a message type has in that place.
template <class Visit>
void for_each_column(const ScriptMessageProtocol* protocol, ColumnPlace place, Visit visit)
{
    for (int index = 0; protocol && index < protocol->column_count(); ++index) {
        if (protocol->column_after_channel(index) == (place == ColumnPlace::after_channel))
            visit(index, std::size_t(std::max(protocol->column_width(index), 0)));
    }
}

std::string column_headings(const ScriptMessageProtocol* protocol, ColumnPlace place)
{
    std::string headings;
    for_each_column(protocol, place, [&](int index, std::size_t width) {
        const std::size_t end = headings.size() + width;
        headings += protocol->column_name(index);
        fill_up_to(headings, end);
    });
    return headings;
}

std::string separator(const ScriptMessageProtocol* protocol)
{
    std::string line(separator_width, '=');
    for (const ColumnPlace place : {ColumnPlace::before_length, ColumnPlace::after_channel})
        for_each_column(protocol, place, [&](int, std::size_t width) { line.append(width, '='); });
    return line;
}

std::string date_text()
{
    return current_date_text("ddd MMM d hh:mm:ss yyyy");
}

/// The longest time, identifier, flags and the gaps between them; and the longest data length, data, counter and
/// channel.
constexpr std::size_t longest_front = 64;
constexpr std::size_t longest_back = 512;

constexpr ByteTexts<2> hex_bytes(ByteTexts<2>::Form::hex_zero_filled);
constexpr ByteTexts<3> decimal_bytes(ByteTexts<3>::Form::decimal_blank_filled);

char* put_time(char* out, uint32_t time_ms, TextLogOptions::TimeFormat format)
{
    const uint32_t seconds = time_ms / 1000;
    if (format == TextLogOptions::TimeFormat::seconds) {
        out = put_number(out, seconds, seconds_width);
    } else if (format == TextLogOptions::TimeFormat::clock) {
        out = put_number(out, seconds / 3600, 2);
        *out++ = ':';
        out = put_two_digits(out, seconds / 60 % 60);
        *out++ = ':';
        out = put_two_digits(out, seconds % 60);
    } else {
        return out;
    }
    *out++ = '.';
    return put_three_digits(out, time_ms % 1000);
}

/// The bytes, separated by blanks.
char* put_data(char* out, std::span<const uint8_t> data, bool hexadecimal)
{
    for (const uint8_t byte : data) {
        out = hexadecimal ? hex_bytes.put(out, byte) : decimal_bytes.put(out, byte);
        *out++ = ' ';
    }
    return data.empty() ? out : out - 1;
}

/// Into a field of blanks
void put_flag_letters(char* field, const CanFrame& frame)
{
    for (const auto& [place, letter, flag] : flag_letters) {
        if (frame.has_flag(flag) && field[place] == ' ')
            field[place] = letter;
    }
}

/// Reads "[[hours:]minutes:]seconds.fraction" as microseconds.
std::optional<uint64_t> read_time(LogLineScanner& line)
{
    constexpr int most_colons = 2;
    uint64_t minutes = 0;
    uint32_t number = line.digits();
    for (int colons = 0; line.accept(":"); number = line.digits()) {
        if (++colons > most_colons)
            return std::nullopt;
        minutes = minutes * 60 + number;
    }
    uint64_t time_us = minutes * 60'000'000;
    if (line.accept("."))
        time_us += uint64_t(number) * 1'000'000 + line.microseconds();
    return line.peek() == '.' || line.peek() == ':' ? std::nullopt : std::optional(time_us);
}

void read_flags(LogLineScanner& line, CanFrame& frame)
{
    for (;; line.take(1)) {
        line.skip_blanks();
        const auto found = std::ranges::find(flag_letters, line.peek(), &FlagLetter::letter);
        if (found == std::end(flag_letters))
            return;
        frame.flags |= found->flag & ~reception_flags;
    }
}

/// A message name stands for all frames of its parameter group. Priority and addresses are only in these columns.
void restore_field(const ScriptMessageProtocol& protocol, int column, std::string_view text, CanFrame& frame)
{
    const auto value = parse_number<uint32_t>(text, 16);
    if (value && protocol.format_column(frame, column) != text)
        protocol.set_field(frame, protocol.column_name(column), *value);
}

/// The one message whose name begins like that, or null.
const CANdbMessage* find_by_cut_name(const CANdbClusterList& databases, std::string_view start)
{
    auto messages = databases.messages();
    std::erase_if(messages, [&](const CANdbMessage* message) { return !message->name().starts_with(start); });
    return messages.size() == 1 ? messages.front() : nullptr;
}

} // namespace

void LogFileAscii::write_configuration(PnxConfigGroup& group) const
{
    TextLogFile::write_configuration(group);
    group.write_int("time_format", int(options().time_format));
    group.write_bool("data_hex", options().data_hex);
    group.write_bool("id_hex", options().id_hex);
    group.write_bool("use_candb_for_id", options().use_candb_for_id);
    group.write_bool("abs_time", options().abs_time);
}

void LogFileAscii::read_configuration(const PnxConfigGroup& group)
{
    TextLogFile::read_configuration(group);
    set_options({
        .time_format = TextLogOptions::TimeFormat(group.read_int("time_format")),
        .data_hex = group.read_bool("data_hex", true),
        .id_hex = group.read_bool("id_hex", true),
        .use_candb_for_id = group.read_bool("use_candb_for_id", false),
        .abs_time = group.read_bool("abs_time", true),
    });
}

void LogFileAscii::write_header_lines()
{
    frame_counter_ = 0;
    previous_time_ms_.reset();

    const auto write_setting = [this](const std::string& name, const std::string& value) {
        write_line("   " + name + ": " + value);
    };
    const ScriptMessageProtocol* protocol = message_protocol();
    const std::string indent(title_indent, ' ');
    write_line(indent + "Zel CAN Log");
    write_line(indent + "===========");
    write_line("");
    write_line("Created: " + date_text());
    write_line("");
    write_line("Settings:");
    write_setting("Format of data field", options().data_hex ? "HEX" : "DEC");
    write_setting("Format of id field", options().id_hex ? "HEX" : "DEC");
    write_setting("Time", options().abs_time ? "Absolute" : "Relative");
    write_setting("CAN Database for Id", options().use_candb_for_id ? "ON" : "OFF");
    if (protocol)
        write_setting("Plugin", protocol->name().toStdString());
    write_line("");
    write_line("        Time        CAN Identifier  Flags  " + column_headings(protocol, ColumnPlace::before_length) +
               " DLC Data                          Counter Ch" + column_headings(protocol, ColumnPlace::after_channel));
    write_line(separator(protocol));
}

void LogFileAscii::format_frame(TextLine& line, const CanFrame& frame)
{
    const uint32_t reference_ms = options().abs_time ? 0 : previous_time_ms_.value_or(frame.timestamp);
    previous_time_ms_ = frame.timestamp;
    char* out = put_time(line.room(longest_front), frame.timestamp - reference_ms, options().time_format);
    out = put_blank_field<gap_width + identifier_width>(out) + gap_width;
    out = std::max(put_identifier(out, frame), out + identifier_width);
    put_flag_letters(put_blank_field<gap_width + flags_width + gap_width>(out) + gap_width, frame);
    line.advance(out + gap_width + flags_width + gap_width);

    const ScriptMessageProtocol* protocol = message_protocol();
    for_each_column(protocol, ColumnPlace::before_length, [&](int index, std::size_t width) {
        const std::string text = protocol->format_column(frame, index);
        line.append(width - std::min(width, text.size()), ' ');
        line.append(text);
    });

    char* const length_start = put_blank_field<length_column_width + decimal_data_width>(line.room(longest_back));
    char* const data_start = length_start + length_column_width;
    if (frame.has_flag(CANMSG_FLAG_ERROR)) {
        out = std::ranges::copy(error_frame_text, data_start).out;
    } else {
        put_number(length_start, frame.payload().size(), length_width);
        out = put_data(data_start, frame.payload(), options().data_hex);
    }
    out = std::max(out, data_start + (options().data_hex ? hex_data_width : decimal_data_width));
    out = put_number(out, ++frame_counter_, counter_width);
    line.advance(put_number(out, frame.channel, channel_width));

    for_each_column(protocol, ColumnPlace::after_channel, [&](int index, std::size_t) {
        line.append(" ");
        line.append(protocol->format_column(frame, index));
    });
}

/// Into a field of blanks
char* LogFileAscii::put_identifier(char* out, const CanFrame& frame) const
{
    if (frame.has_flag(CANMSG_FLAG_ERROR))
        return out;
    if (const std::string_view name = message_name(frame); !name.empty())
        return std::ranges::copy(name.substr(0, identifier_width), out).out;
    return put_number(out, frame.id, identifier_width, ' ', radix_of(options().id_hex));
}

std::string_view LogFileAscii::message_name(const CanFrame& frame) const
{
    if (!options().use_candb_for_id || !databases())
        return {};
    const CANdbMessage* message = databases()->find_message(frame.key());
    if (!message && frame.is_extended() && message_protocol())
        message = databases()->find_message_by_pgn(message_protocol()->lookup_key(frame));
    return message ? message->name() : std::string_view();
}

void LogFileAscii::message(std::string_view text)
{
    write_line("# " + std::string(text) + " (" + date_text() + ')');
}

void LogFileAscii::write_trailer()
{
    write_line(separator(message_protocol()));
    write_line("");
}

LogFileError LogFileAscii::begin_reading()
{
    has_protocol_columns_ = false;
    ids_of_names_.clear();
    return TextLogFile::begin_reading();
}

void LogFileAscii::read_header_line(std::string_view line)
{
    const auto read_choice = [line](std::string_view name, std::string_view on, std::string_view off, bool& setting) {
        if (contains(line, name) && (contains(line, on) || contains(line, off)))
            setting = !contains(line, off);
    };
    read_choice("Format of data field:", "HEX", "DEC", read_options_.data_hex);
    read_choice("Format of id field:", "HEX", "DEC", read_options_.id_hex);
    read_choice("Time:", "Absolute", "Relative", read_options_.abs_time);
    if (contains(line, "Converted from Memorator"))
        read_options_.abs_time = true;

    LogLineScanner words(line);
    if (words.accept("Settings:")) {
        has_protocol_columns_ = false;
    } else if (words.accept("Plugin:")) {
        has_protocol_columns_ = true;
        file_protocol_ = ScriptMessageProtocol::create(from_utf8(words.rest()).trimmed());
    }
}

std::optional<LogFileError> LogFileAscii::read_timed_line(LogLineScanner& line, CanFrame& frame)
{
    const auto time_us = read_time(line);
    if (!time_us)
        return LogFileError::InvalidTimestamp;
    set_line_time(frame, *time_us);
    if (contains(line.rest(), error_frame_text)) {
        frame.flags = CANMSG_FLAG_ERROR;
        return LogFileError::Success;
    }
    if (has_protocol_columns_ && !file_protocol_)
        return LogFileError::InvalidContents;

    // The columns of a message type may be blank, so only their place tells them from the data length.
    LogLineScanner front(has_protocol_columns_ ? line.take(identifier_width + flags_width + 3 * gap_width) : "");
    LogLineScanner& columns = has_protocol_columns_ ? front : line;

    // A name is left-aligned, which tells "Face" from the number face.
    const bool may_be_number = columns.skip_blanks() > gap_width + 1 || columns.at_digit();
    const std::string_view word = columns.word();
    const auto number = may_be_number ? parse_number<uint32_t>(word, radix_of(read_options_.id_hex)) : std::nullopt;
    if (number)
        frame.id = *number;
    else if (const LogFileError error = read_message_name(word, frame); error != LogFileError::Success)
        return error;

    read_flags(columns, frame);
    if (has_protocol_columns_) {
        if (!front.rest().empty())
            return LogFileError::InvalidFlags;
        for_each_column(file_protocol_.get(), ColumnPlace::before_length, [&](int index, std::size_t width) {
            const std::string_view text = LogLineScanner(line.take(width)).word();
            if (!number && frame.is_extended())
                restore_field(*file_protocol_, index, text, frame);
        });
    }
    return read_data(line, frame);
}

LogFileError LogFileAscii::read_message_name(std::string_view name, CanFrame& frame)
{
    if (!databases())
        return LogFileError::InvalidId;

    auto known = ids_of_names_.find(name);
    if (known == ids_of_names_.end()) {
        const CANdbMessage* message = databases()->find_message_by_name(name);
        if (!message && name.size() == identifier_width)
            message = find_by_cut_name(*databases(), name);
        if (!message)
            return LogFileError::IdLookupError;
        known = ids_of_names_.emplace(name, message->id).first;
    }
    if (!message_protocol() || !message_protocol()->set_field(frame, "id", known->second))
        frame.id = known->second;
    return LogFileError::Success;
}

LogFileError LogFileAscii::read_data(LogLineScanner& line, CanFrame& frame) const
{
    line.skip_blanks();
    if (!line.at_digit())
        return LogFileError::InvalidFlags;
    frame.dlc = uint8_t(std::min<std::size_t>(line.digits(), CAN_MAX_FD_LENGTH));
    const bool complete = line.bytes({frame.data.data(), frame.dlc}, radix_of(read_options_.data_hex));
    return complete ? LogFileError::Success : LogFileError::InvalidData;
}
