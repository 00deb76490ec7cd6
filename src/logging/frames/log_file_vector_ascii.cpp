// base hex timestamps absolute
//    1.2345 1  123             Rx   d 3  1  2  3
//    1.2400 2  1fffffffx       Tx   r 8
//    1.2500 1  ErrorFrame
//    1.2600 CANFD 1 Rx 123 [name] BRS ESI DLC length data... duration bits flags ...

#include "logging/frames/log_file_vector_ascii.h"

#include "config/config_group.h"
#include "logging/frames/log_text.h"
#include "netdb/cluster_list.h"

#include <bit>

namespace {

constexpr uint64_t microseconds_per_tick = 100;
constexpr uint64_t ticks_per_second = 10'000;
constexpr std::size_t seconds_width = 4;
constexpr std::size_t tick_digits = 4;
constexpr std::size_t channel_width = 2;
constexpr std::size_t identifier_width = 16;
constexpr std::size_t length_width = 2;
constexpr std::string_view error_frame_text = "ErrorFrame";
/// Of a written frame
constexpr std::size_t longest_line = 128;

constexpr ByteTexts<3> hex_bytes(ByteTexts<3>::Form::hex_blank_filled);
constexpr ByteTexts<4> decimal_bytes(ByteTexts<4>::Form::decimal_blank_filled);

/// Channels 4 to 6 are replayed like channels 1 to 3.
constexpr uint32_t channel_fold = 3;
/// In the flags field of a "CANFD" line, which may hold a classic frame too.
constexpr uint32_t fd_format_bit = 0x1000;

constexpr std::size_t direction_width = 4;

std::string_view direction_text(const CanFrame& frame)
{
    if (frame.has_flag(CANMSG_FLAG_TXACK))
        return "Tx  ";
    return frame.has_flag(CANMSG_FLAG_TXRQ) ? "TxRq" : "Rx  ";
}

/// Of the number in the file, which counts from 1
uint8_t channel_of(uint32_t number)
{
    const uint32_t index = std::max(number, 1u) - 1;
    return uint8_t(std::min<uint32_t>(index >= channel_fold ? index - channel_fold : index, UINT8_MAX));
}

bool read_channel(LogLineScanner& line, CanFrame& frame)
{
    line.skip_blanks();
    if (!line.at_digit())
        return false;
    frame.channel = channel_of(line.digits());
    return true;
}

/// A message whose name merely contains the word is no error frame.
bool is_error_frame(LogLineScanner line)
{
    if (!contains(line.rest(), error_frame_text))
        return false;
    for (std::string_view word; !(word = line.word()).empty();) {
        if (word == error_frame_text)
            return true;
    }
    return false;
}

bool read_identifier(std::string_view word, int radix, CanFrame& frame)
{
    const bool extended = word.ends_with('x');
    const auto id = LogLineScanner::number(word.substr(0, word.size() - extended), radix);
    if (!id)
        return false;
    frame.id = *id;
    frame.flags |= extended ? CANMSG_FLAG_EXT_ID : 0;
    return true;
}

bool read_direction(LogLineScanner& line, CanFrame& frame)
{
    line.skip_blanks();
    if (!line.accept("Tx"))
        return line.accept("Rx");
    frame.flags |= line.accept("Rq") || line.accept("rq") ? CANMSG_FLAG_TXRQ : CANMSG_FLAG_TXACK;
    return true;
}

/// On a classic line a length code from 9 to 15 stands for eight data bytes; a longer length counts bytes.
uint8_t classic_data_length(uint32_t length)
{
    constexpr uint32_t highest_length_code = 15;
    if (length > CAN_MAX_CLASSIC_LENGTH && length <= highest_length_code)
        return CAN_MAX_CLASSIC_LENGTH;
    return uint8_t(std::min<std::size_t>(length, CAN_MAX_FD_LENGTH));
}

bool is_bit(std::string_view word)
{
    return word == "0" || word == "1";
}

/// Reads the data bytes, of which 64 are kept.
bool read_fd_data(LogLineScanner& line, int radix, CanFrame& frame)
{
    const auto length = parse_number<uint8_t>(line.word());
    if (!length)
        return false;
    frame.dlc = uint8_t(std::min<std::size_t>(*length, CAN_MAX_FD_LENGTH));
    std::array<uint8_t, UINT8_MAX> surplus;
    return line.bytes({frame.data.data(), frame.dlc}, radix) &&
           line.bytes(std::span(surplus).first(*length - frame.dlc), radix);
}

bool has_fd_format_bit(LogLineScanner& line)
{
    line.word(); // the duration
    line.word(); // the number of bits
    return (parse_number<uint32_t>(line.word(), 16).value_or(0) & fd_format_bit) != 0;
}

} // namespace

void LogFileVectorAscii::write_configuration(PnxConfigGroup& group) const
{
    TextLogFile::write_configuration(group);
    group.write_bool("data_hex", options().data_hex);
    group.write_bool("abs_time", options().abs_time);
}

void LogFileVectorAscii::read_configuration(const PnxConfigGroup& group)
{
    TextLogFile::read_configuration(group);
    set_options({.data_hex = group.read_bool("data_hex", true), .abs_time = group.read_bool("abs_time", true)});
}

void LogFileVectorAscii::write_header_lines()
{
    previous_ticks_.reset();

    const std::string date = current_date_text("ddd MMM d hh:mm:ss ap yyyy");
    const std::string base = options().data_hex ? "hex" : "dec";
    write_line("date " + date);
    write_line("base " + base + " timestamps " + (options().abs_time ? "absolute" : "relative"));
    write_line("Begin Triggerblock");
    write_line(";  time  can ident           attr dlc data ...  " + date);
}

uint64_t LogFileVectorAscii::ticks_to_write(const CanFrame& frame)
{
    const uint64_t ticks = uint64_t(frame.time_us()) / microseconds_per_tick;
    if (options().abs_time)
        return ticks;
    // A frame of another channel may be a little older than the one before it, but a gap cannot be negative.
    const uint64_t previous = previous_ticks_.value_or(ticks);
    previous_ticks_ = std::max(previous, ticks);
    return *previous_ticks_ - previous;
}

void LogFileVectorAscii::format_frame(TextLine& line, const CanFrame& frame)
{
    const uint64_t ticks = ticks_to_write(frame);
    char* out = put_number(line.room(longest_line), ticks / ticks_per_second, seconds_width);
    *out++ = '.';
    const auto below_second = uint32_t(ticks % ticks_per_second);
    out = put_two_digits(put_two_digits(out, below_second / 100), below_second % 100);
    *out++ = ' ';

    char* const channel = put_blank_field<channel_width>(out);
    out = std::max(put_number(channel, frame.channel + 1u, 0), channel + channel_width);
    *out++ = ' ';
    if (frame.has_flag(CANMSG_FLAG_ERROR))
        return line.advance(std::ranges::copy(error_frame_text, out).out);

    char* const identifier = put_blank_field<identifier_width>(out);
    out = put_number(identifier, frame.id, 0, ' ', radix_of(options().data_hex));
    if (frame.has_flag(CANMSG_FLAG_EXT_ID))
        *out++ = 'x';
    out = std::max(out, identifier + identifier_width);
    std::memcpy(out, direction_text(frame).data(), direction_width);
    out += direction_width;

    const bool remote = frame.has_flag(CANMSG_FLAG_REMOTE);
    const std::size_t length = std::min<std::size_t>(frame.dlc, CAN_MAX_CLASSIC_LENGTH);
    *out++ = ' ';
    *out++ = remote ? 'r' : 'd';
    out = put_number(out, length, length_width);
    // The room of the line holds a field's width more than the longest line.
    const std::span<const uint8_t> data = frame.payload().first(remote ? 0 : length);
    if (options().data_hex) {
        for (const uint8_t byte : data)
            out = hex_bytes.put_wide(out, byte);
    } else {
        for (const uint8_t byte : data)
            out = decimal_bytes.put_wide(out, byte);
    }
    line.advance(out);
}

void LogFileVectorAscii::write_trailer()
{
    write_line("End Triggerblock");
}

void LogFileVectorAscii::read_header_line(std::string_view line)
{
    if (line.starts_with("//"))
        return;
    if (contains(line, "base dec"))
        read_options_.data_hex = false;
    if (contains(line, "base hex"))
        read_options_.data_hex = true;
    if (contains(line, "timestamps absolute") || contains(line, "timestamp absolute"))
        read_options_.abs_time = true;
    if (contains(line, "timestamps relative") || contains(line, "timestamp relative"))
        read_options_.abs_time = false;
}

std::optional<LogFileError> LogFileVectorAscii::read_timed_line(LogLineScanner& line, CanFrame& frame)
{
    if (read_own_layout_line(line, frame))
        return LogFileError::Success;

    uint64_t time_us = uint64_t(line.digits()) * 1'000'000;
    if (line.accept('.') || line.accept(','))
        time_us += line.microseconds();
    set_line_time(frame, time_us);

    std::optional<LogFileError> result;
    line.skip_blanks();
    if (!line.accept("CANFD"))
        result = read_classic_frame(line, frame);
    else if (read_fd_frame(line, frame))
        result = LogFileError::Success;

    // The frame that was requested has a line of its own.
    const bool is_request = result == LogFileError::Success && frame.has_flag(CANMSG_FLAG_TXRQ);
    return is_request ? std::nullopt : result;
}

namespace {

/// The columns of a classic frame's line as it is written, behind the time: the places of its fields.
namespace column {
constexpr std::size_t channel = 1;
constexpr std::size_t identifier = channel + channel_width + 1;
constexpr std::size_t direction = identifier + identifier_width;
constexpr std::size_t kind = direction + direction_width + 1;
constexpr std::size_t length = kind + 1 + length_width - 1;
constexpr std::size_t data = length + 1;
} // namespace column

/// The top bits of the first `count` of eight bytes
uint64_t first_bytes(std::size_t count)
{
    return count >= 8 ? line_characters::top_bits : ((uint64_t(1) << (8 * count)) - 1) & line_characters::top_bits;
}

std::optional<std::size_t> filled_start_anyhow(const char* field)
{
    const uint64_t front = line_characters::non_blanks(field);
    const uint64_t back = line_characters::non_blanks(field + 8);
    const std::size_t in_front = std::size_t(std::countr_one(front | line_characters::low_bits)) / 8;
    const std::size_t in_back = in_front < 8 ? 0 : std::size_t(std::countr_one(back | line_characters::low_bits)) / 8;
    if (front != first_bytes(in_front) || back != first_bytes(in_back))
        return std::nullopt;
    return in_front + in_back;
}

/// How many characters at the start of a field of sixteen are no blanks; nothing when a blank comes between them.
std::optional<std::size_t> filled_start(const char* field)
{
    // Mostly the first half holds the characters, and plain blanks follow them.
    constexpr uint64_t blanks = 0x2020'2020'2020'2020ull;
    uint64_t front;
    uint64_t back;
    std::memcpy(&front, field, sizeof front);
    std::memcpy(&back, field + 8, sizeof back);
    if (back == blanks) {
        const uint64_t blank_marks = ~line_characters::non_blanks(field) & line_characters::top_bits;
        if (blank_marks != 0) {
            const auto count = std::size_t(std::countr_zero(blank_marks)) / 8;
            if (front >> (8 * count) == blanks >> (8 * count))
                return count;
        }
    }
    return filled_start_anyhow(field);
}

bool is_blank(char c)
{
    return line_characters::code(c) == line_characters::blank;
}

/// Four characters as one number, to compare them at once
uint32_t four_characters(const char* at)
{
    uint32_t characters;
    std::memcpy(&characters, at, sizeof characters);
    return characters;
}

} // namespace

template <class Behind>
const char* LogFileVectorAscii::read_own_layout(const char* at, const char* end, CanFrame& frame, Behind behind)
{
    // The line's fields stand in the columns that this writer gives them. What each reading below would find in them
    // is checked, so that the line means the same to both; any other line is left to them. Each column is checked
    // for a character that no line end can be, so that a line cannot run on into the next one.
    LogLineScanner time({at, end});
    uint64_t time_us = uint64_t(time.digits()) * 1'000'000;
    if (time.accept('.'))
        time_us += time.microseconds();
    at = time.rest().data();
    if (end - at < std::ptrdiff_t(column::data) || at[0] != ' ' || !is_digit(at[column::channel]) ||
        !(is_digit(at[column::channel + 1]) || at[column::channel + 1] == ' ') || at[column::identifier - 1] != ' ')
        return nullptr;
    const std::optional<std::size_t> identifier_length = filled_start(at + column::identifier);
    const uint32_t direction = four_characters(at + column::direction);
    const bool transmitted = direction == four_characters("Tx  ");
    const char kind = at[column::kind];
    if (!identifier_length || *identifier_length == 0 || *identifier_length == identifier_width ||
        !(transmitted || direction == four_characters("Rx  ")) || at[column::kind - 1] != ' ' ||
        (kind != 'd' && kind != 'r') || at[column::length - 1] != ' ')
        return nullptr;

    const int radix = read_radix();
    const std::string_view identifier(at + column::identifier, *identifier_length);
    const bool extended = identifier.ends_with('x');
    const auto id = LogLineScanner::number(identifier.substr(0, identifier.size() - extended), radix);
    const auto length = LogLineScanner::number({at + column::length, 1}, radix);
    if (!id || !length)
        return nullptr;

    const bool remote = kind == 'r';
    const uint8_t data_length = classic_data_length(*length);
    const std::span data(frame.data.data(), remote ? 0 : data_length);
    const char* const data_end = at + column::data + data.size() * byte_fields::width(radix);
    const char* const line_end = byte_fields::read(at + column::data, end, data, radix) ? behind(data_end) : nullptr;
    if (line_end == nullptr) {
        // The general reading gets the frame as it was.
        frame.data = {};
        return nullptr;
    }

    uint32_t channel = uint32_t(at[column::channel] - '0');
    if (is_digit(at[column::channel + 1]))
        channel = channel * 10 + uint32_t(at[column::channel + 1] - '0');
    frame.channel = channel_of(channel);
    frame.id = *id;
    frame.flags =
        (extended ? CANMSG_FLAG_EXT_ID : 0) | (transmitted ? CANMSG_FLAG_TXACK : 0) | (remote ? CANMSG_FLAG_REMOTE : 0);
    frame.dlc = data_length;
    set_line_time(frame, time_us);
    return line_end;
}

bool LogFileVectorAscii::read_own_layout_line(LogLineScanner line, CanFrame& frame)
{
    const char* const end = line.rest().data() + line.rest().size();
    // Behind the data, a word may still make the line an error frame's.
    const auto behind = [end](const char* at) {
        const bool other_word = at < end && (!is_blank(*at) || contains({at, end}, error_frame_text));
        return other_word ? nullptr : end;
    };
    return read_own_layout(line.rest().data(), end, frame, behind) != nullptr;
}

std::size_t LogFileVectorAscii::read_whole_line(std::string_view text, CanFrame& frame)
{
    // The line ends right behind its data, within the limit of the general reading.
    const char* const start = text.data();
    const char* const end = start + std::min(text.size(), line_limit);
    const auto behind = [end](const char* at) -> const char* {
        if (at < end && *at == '\n')
            return at + 1;
        return end - at >= 2 && at[0] == '\r' && at[1] == '\n' ? at + 2 : nullptr;
    };
    const char* const time = line_characters::skip_blanks(start, end);
    if (time == end || !is_digit(*time))
        return 0;
    const char* const line_end = read_own_layout(time, end, frame, behind);
    return line_end ? std::size_t(line_end - start) : 0;
}

std::optional<LogFileError> LogFileVectorAscii::read_classic_frame(LogLineScanner& line, CanFrame& frame) const
{
    if (!read_channel(line, frame))
        return std::nullopt;
    if (is_error_frame(line)) {
        frame.flags = CANMSG_FLAG_ERROR;
        return LogFileError::Success;
    }

    const std::string_view word = line.word();
    if (!read_identifier(word, read_radix(), frame) && !read_message_name(word, frame))
        return contains(word, ":") ? std::nullopt : std::optional(LogFileError::InvalidId);
    if (!read_direction(line, frame))
        return LogFileError::InvalidFlags;

    line.skip_blanks();
    const bool remote = line.accept('r');
    if (!remote && !line.accept('d') && !line.accept('D'))
        return LogFileError::InvalidFlags;
    const auto length = LogLineScanner::number(line.word(), read_radix());
    if (!length)
        return LogFileError::InvalidDlc;

    frame.dlc = classic_data_length(*length);
    if (remote)
        frame.flags |= CANMSG_FLAG_REMOTE;
    else if (!line.bytes({frame.data.data(), frame.dlc}, read_radix()))
        return LogFileError::InvalidData;
    return LogFileError::Success;
}

bool LogFileVectorAscii::read_fd_frame(LogLineScanner& line, CanFrame& frame) const
{
    if (!read_channel(line, frame) || !read_direction(line, frame))
        return false;
    line.skip_blanks();
    if (line.accept("r"))
        frame.flags |= CANMSG_FLAG_REMOTE;
    if (is_error_frame(line)) {
        frame.flags = CANMSG_FLAG_ERROR;
        return true;
    }
    if (!read_identifier(line.word(), read_radix(), frame))
        return false;

    std::string_view bit_rate_switch = line.word();
    if (!is_bit(bit_rate_switch))
        read_message_name(std::exchange(bit_rate_switch, line.word()), frame);
    const std::string_view error_state = line.word();
    if (!is_bit(bit_rate_switch) || !is_bit(error_state))
        return false;
    if (!parse_number<uint32_t>(line.word(), read_radix()) || !read_fd_data(line, read_radix(), frame))
        return false;

    if (bit_rate_switch == "1")
        frame.flags |= CANMSG_FLAG_FDF | CANMSG_FLAG_BRS;
    if (error_state == "1")
        frame.flags |= CANMSG_FLAG_ESI;
    if (frame.dlc > CAN_MAX_CLASSIC_LENGTH || has_fd_format_bit(line))
        frame.flags |= CANMSG_FLAG_FDF;
    return true;
}

bool LogFileVectorAscii::read_message_name(std::string_view name, CanFrame& frame) const
{
    const CANdbMessage* message = databases() ? databases()->find_message_by_name(name) : nullptr;
    if (message)
        frame.set_key(message->key());
    return message != nullptr;
}
