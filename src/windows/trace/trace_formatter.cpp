#include "windows/trace/trace_formatter.h"

#include "base/number_text.h"
#include "can/protocols/message_protocol.h"
#include "netdb/cluster_list.h"

namespace {

struct FlagLetter {
    uint32_t flag = 0;
    char letter = ' ';
};

/// One place behind the identifier. The first of its flags that is set gives the letter.
struct FlagPlace {
    std::array<FlagLetter, 4> letters{};
    bool can_fd = false;
};

constexpr std::array flag_places{
    FlagPlace{{{{CANMSG_FLAG_EXT_ID, 'X'}}}},
    FlagPlace{{{{CANMSG_FLAG_WAKEUP, 'W'},
                {CANMSG_FLAG_NERR, 'E'},
                {CANMSG_FLAG_LIN_HEADER, 'H'},
                {CANMSG_FLAG_LIN_CHECKSUM, 'C'}}}},
    FlagPlace{{{{CANMSG_FLAG_REMOTE, 'R'}}}},
    FlagPlace{{{{CANMSG_FLAG_FDF, 'L'}}}, true},
    FlagPlace{{{{CANMSG_FLAG_BRS, '+'}}}, true},
    FlagPlace{{{{CANMSG_FLAG_ESI, 'E'}}}, true},
    FlagPlace{{{{CANMSG_FLAG_TXACK, 'T'}, {CANMSG_FLAG_TXRQ, 'Q'}}}},
    FlagPlace{{{{CANMSG_FLAG_SW_OVERRUN, '+'}, {CANMSG_FLAG_HW_OVERRUN, '#'}}}},
};

constexpr int flags_width = 1 + int(flag_places.size());
constexpr int classic_data_width = 23; ///< eight hexadecimal bytes
constexpr int widest_data_indent = 2;
constexpr int rate_width = 11;
constexpr int longest_signal_text = 480;
constexpr int searched_name_width = 64;

void append_blanks(QString& text, int count)
{
    if (count > 0)
        text.resize(text.size() + count, ' ');
}

/// Exactly `width` characters; leading digits that do not fit are lost.
void append_number(QString& text, uint64_t value, int width, int base = 10, char fill = ' ')
{
    const int start = text.size();
    text.resize(start + width, fill);
    for (QChar* digit = text.end(); digit != text.begin() + start;) {
        *--digit = QLatin1Char("0123456789abcdef"[value % unsigned(base)]);
        value /= unsigned(base);
        if (value == 0)
            break;
    }
}

void append_digits(QString& text, uint64_t value, int count)
{
    append_number(text, value, count, 10, '0');
}

std::span<const uint8_t> shown_bytes(const CanFrame& frame)
{
    if (frame.has_flag(CANMSG_FLAG_REMOTE | CANMSG_FLAG_ERROR))
        return {};
    const std::size_t most = frame.has_flag(CANMSG_FLAG_FDF) ? CAN_MAX_FD_LENGTH : CAN_MAX_CLASSIC_LENGTH;
    return {frame.data.data(), std::min<std::size_t>(frame.dlc, most)};
}

void format_time(QString& text, int64_t time_us, TraceTimeFormat format, int width)
{
    const auto microseconds = uint64_t(std::abs(time_us));
    const uint64_t seconds = microseconds / 1'000'000;

    append_blanks(text, width);
    if (time_us < 0)
        text += '-';
    if (format == TraceTimeFormat::clock) {
        text += QString::number(seconds / 3600) + ':';
        append_digits(text, seconds / 60 % 60, 2);
        text += ':';
        append_digits(text, seconds % 60, 2);
    } else {
        text += QString::number(seconds);
    }
    text += '.';
    if (format == TraceTimeFormat::microseconds)
        append_digits(text, microseconds % 1'000'000, 6);
    else
        append_digits(text, microseconds / 1000 % 1000, 3);
    text.remove(0, text.size() - width);

    // Where there is room, the time keeps its distance from the next column.
    for (int i = 0; i < 2 && text.startsWith(QLatin1String("  ")); ++i)
        text.remove(0, 1);
}

/// A counter outgrows its column within minutes, and its last digits must not pass for the whole number.
void format_counter(QString& text, int64_t counter, int width)
{
    append_number(text, uint64_t(counter), width);
    if (width > 0 && text.toLongLong() != counter)
        text[0] = u'…';
}

void format_data(QString& text, const CanFrame& frame, bool hexadecimal, int width)
{
    const int indent = std::clamp(width - classic_data_width, 0, widest_data_indent);
    append_blanks(text, indent);
    if (frame.has_flag(CANMSG_FLAG_ERROR))
        text += QLatin1String("ERROR FRAME");
    else
        append_data_bytes(text, frame, hexadecimal, width - indent);
}

void format_ascii(QString& text, const CanFrame& frame)
{
    for (const uint8_t byte : shown_bytes(frame))
        text += QLatin1Char(byte >= ' ' && byte <= '~' ? char(byte) : '.');
}

void format_signals(QString& text, const CANdbMessage& message, const CanFrame& frame, int width)
{
    const int room = std::min(width, longest_signal_text);
    text += ' ';
    for (const auto& signal : message.signal_list()) {
        if (text.size() > 1)
            text += QLatin1String(", ");
        const QString pair = signal_label(*signal) + '=' + signal_value_text(*signal, frame);
        if (text.size() + pair.size() > room) {
            text += QLatin1String("...");
            return;
        }
        text += pair;
    }
}

} // namespace

void TraceFormatter::format_cell(QString& text, const TraceRow& row, int column, int width) const
{
    const CanFrame& frame = row.frame;
    width = std::min(width, max_width);
    text.resize(0);

    switch (column) {
    case trace_column::channel:
        text += frame.channel < channel_names.size() ? channel_names[frame.channel]
                                                     : QStringLiteral("CAN?-%1").arg(frame.channel);
        break;
    case trace_column::identifier:
        if (frame.has_flag(CANMSG_FLAG_ERROR))
            text += '-';
        else if (width > flags_width)
            append_identifier(text, frame, width - flags_width);
        text += ' ';
        append_flag_letters(text, frame, TraceFlagLetters::all);
        break;
    case trace_column::time:
        format_time(text, frame.time_us() - (format.delta_time ? row.previous_time_us : 0), format.time_format, width);
        break;
    case trace_column::data_length: append_number(text, frame.dlc, std::min(width, 2)); break;
    case trace_column::data: format_data(text, frame, format.data_hex, width); break;
    case trace_column::ascii: format_ascii(text, frame); break;
    case trace_column::counter: format_counter(text, row.counter, width); break;
    case trace_column::rate:
        if (row.average_interval_us && width >= rate_width)
            text += QStringLiteral("%1µs").arg(*row.average_interval_us, rate_width - 2);
        break;
    case trace_column::signal_values:
        if (const CANdbMessage* message = find_message(frame))
            format_signals(text, *message, frame, width);
        break;
    default:
        if (protocol)
            text += QString::fromStdString(protocol->format_column(frame, column - trace_column::first_extra));
    }
    text.truncate(width);
}

bool TraceFormatter::matches(const TraceRow& row, const QString& wanted, QString& scratch) const
{
    const auto holds = [&](int column, int width) {
        format_cell(scratch, row, column, width);
        return scratch.contains(wanted, Qt::CaseInsensitive);
    };
    return holds(trace_column::data, max_width) || holds(trace_column::ascii, max_width) ||
           holds(trace_column::identifier, searched_name_width + flags_width);
}

const CANdbMessage* TraceFormatter::find_message(const CanFrame& frame) const
{
    if (!databases || frame.has_flag(CANMSG_FLAG_ERROR))
        return nullptr;
    const CANdbMessage* message = databases->find_message(frame.key());
    if (!message && protocol && frame.is_extended())
        message = databases->find_message_by_pgn(protocol->lookup_key(frame));
    return message;
}

void TraceFormatter::append_identifier(QString& text, const CanFrame& frame, int width) const
{
    const CANdbMessage* message = format.candb_mode ? find_message(frame) : nullptr;
    if (message && !message->name().empty())
        text += QString::fromStdString(message->name()).leftJustified(width, ' ', true);
    else
        append_number(text, frame.id, width, format.id_hex ? 16 : 10);
}

void append_flag_letters(QString& text, const CanFrame& frame, TraceFlagLetters letters)
{
    for (const FlagPlace& place : flag_places) {
        if (place.can_fd && letters == TraceFlagLetters::classic)
            continue;
        const auto set = std::ranges::find_if(place.letters, [&](FlagLetter one) { return frame.has_flag(one.flag); });
        text += QLatin1Char(set == place.letters.end() ? ' ' : set->letter);
    }
}

void append_data_bytes(QString& text, const CanFrame& frame, bool hexadecimal, int width)
{
    const int start = text.size();
    const int digits = hexadecimal ? 2 : 3;
    for (const uint8_t byte : shown_bytes(frame)) {
        const int gap = text.size() > start ? 1 : 0;
        if (text.size() - start + gap + digits > width)
            return;
        append_blanks(text, gap);
        append_number(text, byte, digits, hexadecimal ? 16 : 10, hexadecimal ? '0' : ' ');
    }
}

QString signal_label(const CANdbSignal& signal)
{
    return QString::fromStdString(signal.unit.empty() ? signal.name() : signal.name() + '[' + signal.unit + ']');
}

QString signal_value_text(const CANdbSignal& signal, const CanFrame& frame)
{
    const auto bytes = shown_bytes(frame);
    CANdbRawValue raw;
    if (!signal.is_present(bytes.data(), bytes.size()) || signal.extract(bytes.data(), bytes.size(), raw) != 0)
        return QStringLiteral("---");
    return QString::fromStdString(general_text(signal.to_physical(raw.real)));
}
