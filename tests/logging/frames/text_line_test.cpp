// The text formats write each frame's line in one pass through a cursor. These tests hold that against the formatter
// that appended one field after the other, over random frames and every setting of both formats.

#include "logs.h"

#include "logging/frames/log_text.h"
#include "netdb/cluster_list.h"

#include <random>

namespace log_test {
namespace {

using TimeFormat = TextLogOptions::TimeFormat;

// The formatter that came before, field by field

void format_fixed_width(std::string& line, uint64_t value, std::size_t width, char fill = ' ', int radix = 10)
{
    std::array<char, std::numeric_limits<uint64_t>::digits> digits;
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value, radix).ptr;
    const std::string_view text(digits.data(), end);
    for (std::size_t length = text.size(); length < width; ++length)
        line += fill;
    for (const char digit : text)
        line += digit;
}

struct FlagLetter {
    std::size_t place;
    char letter;
    uint32_t flag;
};

constexpr FlagLetter flag_letters[] = {
    {0, 'X', CANMSG_FLAG_EXT_ID},     {1, 'W', CANMSG_FLAG_WAKEUP}, {1, 'E', CANMSG_FLAG_NERR},
    {1, 'L', CANMSG_FLAG_FDF},        {2, 'R', CANMSG_FLAG_REMOTE}, {2, '+', CANMSG_FLAG_BRS},
    {3, 'T', CANMSG_FLAG_TXACK},      {3, 'Q', CANMSG_FLAG_TXRQ},   {4, 'o', CANMSG_FLAG_SW_OVERRUN},
    {4, '#', CANMSG_FLAG_HW_OVERRUN},
};

class FieldByFieldAscii {
public:
    FieldByFieldAscii(const TextLogOptions& options, const ZelCanIf& can)
        : options_(options), databases_(can.databases().clusters().empty() ? nullptr : &can.databases()),
          protocol_(can.message_protocol())
    {
    }

    std::string line(const CanFrame& frame)
    {
        std::string line;
        const uint32_t reference_ms = options_.abs_time ? 0 : previous_time_ms_.value_or(frame.timestamp);
        previous_time_ms_ = frame.timestamp;
        format_time(line, frame.timestamp - reference_ms);
        line.append(2, ' ');
        format_identifier(line, frame);

        const std::size_t flags_start = line.size() + 2;
        fill_up_to(line, flags_start + 5 + 2);
        for (const auto& [place, letter, flag] : flag_letters) {
            if (frame.has_flag(flag) && line[flags_start + place] == ' ')
                line[flags_start + place] = letter;
        }
        for (int index = 0; protocol_ && index < protocol_->column_count(); ++index) {
            if (protocol_->column_after_channel(index))
                continue;
            const auto width = std::size_t(std::max(protocol_->column_width(index), 0));
            const std::string text = protocol_->format_column(frame, index);
            line.append(width - std::min(width, text.size()), ' ').append(text);
        }
        const std::size_t data_start = line.size() + 5;
        if (frame.has_flag(CANMSG_FLAG_ERROR)) {
            fill_up_to(line, data_start);
            line += "ERROR FRAME";
        } else {
            format_fixed_width(line, frame.payload().size(), 3);
            fill_up_to(line, data_start);
            for (std::size_t index = 0; index < frame.payload().size(); ++index) {
                if (index > 0)
                    line += ' ';
                if (options_.data_hex)
                    format_fixed_width(line, frame.payload()[index], 2, '0', 16);
                else
                    format_fixed_width(line, frame.payload()[index], 3);
            }
        }
        fill_up_to(line, data_start + (options_.data_hex ? 25 : 33));
        format_fixed_width(line, ++frame_counter_, 12);
        format_fixed_width(line, frame.channel, 3);
        for (int index = 0; protocol_ && index < protocol_->column_count(); ++index) {
            if (protocol_->column_after_channel(index))
                line.append(" ").append(protocol_->format_column(frame, index));
        }
        return line;
    }

private:
    void format_time(std::string& line, uint32_t time_ms) const
    {
        const uint32_t seconds = time_ms / 1000;
        if (options_.time_format == TimeFormat::seconds) {
            format_fixed_width(line, seconds, 8);
        } else if (options_.time_format == TimeFormat::clock) {
            format_fixed_width(line, seconds / 3600, 2);
            line += ':';
            format_fixed_width(line, seconds / 60 % 60, 2, '0');
            line += ':';
            format_fixed_width(line, seconds % 60, 2, '0');
        } else {
            return;
        }
        line += '.';
        format_fixed_width(line, time_ms % 1000, 3, '0');
    }

    void format_identifier(std::string& line, const CanFrame& frame) const
    {
        const std::size_t end = line.size() + 20;
        if (!frame.has_flag(CANMSG_FLAG_ERROR)) {
            const CANdbMessage* message = nullptr;
            if (options_.use_candb_for_id && databases_) {
                message = databases_->find_message(frame.key());
                if (!message && frame.is_extended() && protocol_)
                    message = databases_->find_message_by_pgn(protocol_->lookup_key(frame));
            }
            if (message && !message->name().empty())
                line += message->name().substr(0, 20);
            else
                format_fixed_width(line, frame.id, 20, ' ', options_.id_hex ? 16 : 10);
        }
        fill_up_to(line, end);
    }

    TextLogOptions options_;
    const CANdbClusterList* databases_;
    const ScriptMessageProtocol* protocol_;
    uint64_t frame_counter_ = 0;
    std::optional<uint32_t> previous_time_ms_;
};

class FieldByFieldAsc {
public:
    explicit FieldByFieldAsc(const TextLogOptions& options) : options_(options) {}

    std::string line(const CanFrame& frame)
    {
        std::string line;
        uint64_t ticks = uint64_t(frame.time_us()) / 100;
        if (!options_.abs_time) {
            const uint64_t previous = previous_ticks_.value_or(ticks);
            previous_ticks_ = std::max(previous, ticks);
            ticks = *previous_ticks_ - previous;
        }
        format_fixed_width(line, ticks / 10'000, 4);
        line += '.';
        format_fixed_width(line, ticks % 10'000, 4, '0');
        line += ' ';
        const std::size_t channel_end = line.size() + 2;
        format_fixed_width(line, frame.channel + 1u, 0);
        fill_up_to(line, channel_end);
        line += ' ';
        if (frame.has_flag(CANMSG_FLAG_ERROR))
            return line + "ErrorFrame";

        const int radix = options_.data_hex ? 16 : 10;
        const std::size_t identifier_end = line.size() + 16;
        format_fixed_width(line, frame.id, 0, ' ', radix);
        if (frame.has_flag(CANMSG_FLAG_EXT_ID))
            line += 'x';
        fill_up_to(line, identifier_end);
        line += frame.has_flag(CANMSG_FLAG_TXACK) ? "Tx  " : frame.has_flag(CANMSG_FLAG_TXRQ) ? "TxRq" : "Rx  ";
        const bool remote = frame.has_flag(CANMSG_FLAG_REMOTE);
        const std::size_t length = std::min<std::size_t>(frame.dlc, 8);
        line += remote ? " r" : " d";
        format_fixed_width(line, length, 2);
        for (const uint8_t byte : frame.payload().first(remote ? 0 : length))
            format_fixed_width(line, byte, options_.data_hex ? 3 : 4, ' ', radix);
        return line;
    }

private:
    TextLogOptions options_;
    std::optional<uint64_t> previous_ticks_;
};

// Random frames that reach every field's edges

const QByteArray database = R"(VERSION ""
BU_: Engine
BO_ 2364540158 ElectronicEngineControl01: 8 Engine
BO_ 2566844926 CruiseControlVehicleSpeedA: 8 Engine
BO_ 256 Face: 1 Engine
BO_ 1 A: 1 Engine
BO_ 2147485695 Extended7ff: 8 Engine
)";

constexpr uint32_t known_ids[] = {0x0cf004fe, 0x18fef1fe, 0x100, 0x1, 0x7ff, 0x18f00421};

constexpr uint32_t all_flags[] = {
    CANMSG_FLAG_EXT_ID, CANMSG_FLAG_WAKEUP,     CANMSG_FLAG_NERR,       CANMSG_FLAG_FDF,
    CANMSG_FLAG_REMOTE, CANMSG_FLAG_BRS,        CANMSG_FLAG_TXACK,      CANMSG_FLAG_TXRQ,
    CANMSG_FLAG_ESI,    CANMSG_FLAG_SW_OVERRUN, CANMSG_FLAG_HW_OVERRUN,
};

std::vector<CanFrame> random_frames(std::mt19937& random, std::size_t count)
{
    const auto below = [&](uint32_t limit) { return uint32_t(random() % limit); };
    std::vector<CanFrame> frames;
    uint32_t time_ms = below(2) == 0 ? below(100'000) : UINT32_MAX - below(100'000);
    for (std::size_t index = 0; index < count; ++index) {
        CanFrame frame;
        const uint32_t id_kind = below(4);
        frame.id = id_kind == 0   ? known_ids[below(std::size(known_ids))]
                   : id_kind == 1 ? below(0x800)
                                  : random() & 0x1fffffff;
        for (const uint32_t flag : all_flags)
            frame.flags |= below(4) == 0 ? flag : 0;
        frame.flags |= frame.id > 0x7ff || below(2) == 0 ? CANMSG_FLAG_EXT_ID : 0;
        frame.flags |= below(40) == 0 ? CANMSG_FLAG_ERROR : 0;
        frame.dlc = uint8_t(below(4) == 0 ? below(70) : below(9));
        for (uint8_t& byte : frame.data)
            byte = uint8_t(random());
        frame.channel = uint8_t(below(8) == 0 ? random() : below(4));
        // Mostly forward in small steps; sometimes a jump, sometimes back, as frames of two channels may be
        time_ms += below(10) == 0 ? random() : below(3) == 0 ? uint32_t(-int32_t(below(50))) : below(2000);
        frame.timestamp = time_ms;
        frame.time_fraction = uint8_t(below(100));
        frames.push_back(frame);
    }
    return frames;
}

/// The file's frame lines: those behind the first line that begins with `first`, up to the line `last`, or without
/// it, up to the next line like the first.
QStringList frame_lines(const QByteArray& file, const QString& first, QString last = {})
{
    const QStringList lines = QString::fromLatin1(file).split("\r\n");
    const auto begin = std::ranges::find_if(lines, [&](const QString& line) { return line.startsWith(first); });
    if (begin == lines.end())
        return {};
    if (last.isNull())
        last = *begin;
    return QStringList(std::next(begin), std::find(std::next(begin), lines.end(), last));
}

template <class Formatter>
QStringList expected_lines(Formatter formatter, const std::vector<CanFrame>& frames)
{
    QStringList lines;
    for (const CanFrame& frame : frames)
        lines.append(QString::fromStdString(formatter.line(frame)));
    return lines;
}

struct TextLines : LogTest {
    /// Writes without a note of the measurement's end, so that only frame lines follow the header.
    QByteArray written(const QString& format, const TextLogOptions& options, ZelCanIf& can,
                       const std::vector<CanFrame>& frames) const
    {
        const auto created = logger(format, {.write_mode = LogWriteMode::overwrite});
        auto& logger = static_cast<TextLogFile&>(*created);
        logger.set_options(options);
        logger.set_interface(&can);
        EXPECT_EQ(logger.open(), Success);
        logger.set_stopped(false);
        for (const CanFrame& frame : frames)
            EXPECT_EQ(logger.log_message(frame), Success);
        EXPECT_EQ(logger.close(), Success);
        return test_support::read_file(logger.path());
    }

    std::mt19937 random{27};
};

TEST_F(TextLines, AsciiIsWrittenAsFieldByFieldForEverySetting)
{
    for (const QString protocol : {"", "J1939", "ARINC825"}) {
        test_support::CanRig rig;
        ZelCanIf& can =
            rig.add({.database = database, .adjust = [&](CanSettings& settings) { settings.protocol = protocol; }});
        for (int setting = 0; setting < 3 * 16; ++setting) {
            const TextLogOptions options{
                .time_format = TimeFormat(setting / 16),
                .data_hex = (setting & 1) != 0,
                .id_hex = (setting & 2) != 0,
                .use_candb_for_id = (setting & 4) != 0,
                .abs_time = (setting & 8) != 0,
            };
            SCOPED_TRACE(protocol.toStdString() + " setting " + std::to_string(setting));
            const auto frames = random_frames(random, 300);
            const QByteArray file = written("ASCII", options, can, frames);
            ASSERT_EQ(frame_lines(file, QString(88, '=')), expected_lines(FieldByFieldAscii(options, can), frames));
        }
    }
}

TEST_F(TextLines, AscIsWrittenAsFieldByFieldForEverySetting)
{
    test_support::CanRig rig;
    ZelCanIf& can = rig.add({.database = database});
    for (const bool data_hex : {true, false}) {
        for (const bool abs_time : {true, false}) {
            SCOPED_TRACE(std::to_string(data_hex) + std::to_string(abs_time));
            const TextLogOptions options{.data_hex = data_hex, .abs_time = abs_time};
            const auto frames = random_frames(random, 2000);
            const QByteArray file = written("ASCII (Vector)", options, can, frames);
            ASSERT_EQ(frame_lines(file, ";  time", "End Triggerblock"),
                      expected_lines(FieldByFieldAsc(options), frames));
        }
    }
}

/// The reading of data bytes as it was: one word and one number at a time
bool word_by_word_bytes(LogLineScanner& line, std::span<uint8_t> data, int radix)
{
    for (uint8_t& byte : data) {
        const auto value = parse_number<uint8_t>(line.word(), radix);
        if (!value)
            return false;
        byte = *value;
    }
    return true;
}

TEST(TextLineBytes, AreReadAsWordByWord)
{
    constexpr std::string_view words[] = {"0",  "1",  "09", "ff", "FF", "Ab",  "100", "255", "256", "0000ff", "-1",
                                          "+1", "0x", "g",  "1g", "fg", "1.5", "",    "7",   "99",  "a0",     "ffff"};
    constexpr std::string_view blanks[] = {" ", "  ", "\t", " \t "};
    std::mt19937 random(27);
    for (int round = 0; round < 20'000; ++round) {
        std::string text;
        for (std::size_t count = random() % 12; count > 0; --count)
            text.append(blanks[random() % std::size(blanks)]).append(words[random() % std::size(words)]);
        const int radix = round % 2 == 0 ? 16 : 10;
        const std::size_t length = random() % 10;
        SCOPED_TRACE(text + " radix " + std::to_string(radix) + " length " + std::to_string(length));

        LogLineScanner before(text);
        LogLineScanner now(text);
        std::array<uint8_t, 10> expected{};
        std::array<uint8_t, 10> read{};
        ASSERT_EQ(now.bytes(std::span(read).first(length), radix),
                  word_by_word_bytes(before, std::span(expected).first(length), radix));
        ASSERT_EQ(read, expected);
        ASSERT_EQ(now.rest(), before.rest());
    }
}

} // namespace
} // namespace log_test
