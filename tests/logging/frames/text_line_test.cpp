// The lines that both text formats write for random frames, over every setting. Their digests are those of the lines
// that the formatter before the present one wrote, field by field, for the same frames: a change of a single
// character in any field shows here. The .asc lines in the writer's columns, which are read straight from them, are
// read again out of those columns and must mean the same.

#include "general_lines.h"
#include "logs.h"

#include "logging/frames/log_text.h"

#include <QCryptographicHash>

#include <random>

namespace log_test {
namespace {

using TimeFormat = TextLogOptions::TimeFormat;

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

/// Every combination of the text formats' options, numbered
constexpr int setting_count = 3 * 16;

TextLogOptions options_of(int setting)
{
    return {
        .time_format = TimeFormat(setting / 16),
        .data_hex = (setting & 1) != 0,
        .id_hex = (setting & 2) != 0,
        .use_candb_for_id = (setting & 4) != 0,
        .abs_time = (setting & 8) != 0,
    };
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
    QCryptographicHash digest{QCryptographicHash::Sha256};
};

TEST_F(TextLines, AsciiOfRandomFramesIsWrittenAsItWasForEverySetting)
{
    for (const QString protocol : {"", "J1939", "ARINC825"}) {
        test_support::CanRig rig;
        ZelCanIf& can =
            rig.add({.database = database, .adjust = [&](CanSettings& settings) { settings.protocol = protocol; }});
        for (int setting = 0; setting < setting_count; ++setting) {
            const TextLogOptions options = options_of(setting);
            SCOPED_TRACE(protocol.toStdString() + " setting " + std::to_string(setting));
            const auto frames = random_frames(random, 300);
            const QByteArray file = written("ASCII", options, can, frames);
            const QStringList lines = frame_lines(file, QString(88, '='));
            ASSERT_EQ(lines.size(), frames.size());
            digest.addData(lines.join('\n').toLatin1());
        }
    }
    EXPECT_EQ(digest.result().toHex(), "7635912a75e9a5f8a33495bafa70aae1dd101d9272d9f56f571bf38f7c764687");
}

TEST_F(TextLines, AscOfRandomFramesIsWrittenAsItWasForEverySetting)
{
    test_support::CanRig rig;
    ZelCanIf& can = rig.add({.database = database});
    for (const bool data_hex : {true, false}) {
        for (const bool abs_time : {true, false}) {
            SCOPED_TRACE(std::to_string(data_hex) + std::to_string(abs_time));
            const TextLogOptions options{.data_hex = data_hex, .abs_time = abs_time};
            const auto frames = random_frames(random, 2000);
            const QByteArray file = written("ASCII (Vector)", options, can, frames);
            const QStringList lines = frame_lines(file, ";  time", "End Triggerblock");
            ASSERT_EQ(lines.size(), frames.size());
            digest.addData(lines.join('\n').toLatin1());
        }
    }
    EXPECT_EQ(digest.result().toHex(), "56caa915c66681b4785febdfc09c87eb622f48517770af7b525ff55418756793");
}

/// Lines of a file damaged at random places: characters replaced by ones that mean something to a reader, lines cut,
/// words doubled or dropped, and lines of other kinds between them.
QByteArray damaged(const QByteArray& file, std::mt19937& random)
{
    constexpr std::string_view meaningful = " \t\t0123456789abcdefABCDEFxXrRdDq.,:;-x";
    constexpr std::string_view foreign_lines[] = {
        "1 CANFD 2 Rx 5     Other 0 1 1 1 04 0 0 0",
        "1.000100 CANFD 1 Tx 1fffffffx 1 0 f 64 aa bb",
        "2.5 CANFD 3 Rx 123 0 1 9 12 01 02 03 04 05 06 07 08 09 0a 0b 0c 100 200 1000",
        "3 CANFD 1 Rx r 123 0 0 0 0 0 0 0",
        "4 CANFD 1 Rx ErrorFrame",
        "5 1 ErrorFrameCount Rx d 1 03",
        "6 1 ElectronicEngineControl01 Rx d 2 01 02",
        "7 2 Face Tx d 1 ff",
        "base dec timestamps relative",
        "base hex timestamp absolute",
        "// base dec",
        "   ",
        "1 1 Statistic: D 0 R 0",
        "12345678901234567890.1234567 1 7ff Rx d 8 1 2 3 4 5 6 7 8",
    };
    const auto below = [&](std::size_t limit) { return std::size_t(random() % limit); };
    QByteArray result;
    for (QByteArray line : file.split('\n')) {
        // The lines that hold the date stay as they are, so that the outcome is the same on every day.
        if (line.startsWith("date ") || line.startsWith("Created: ") || line.startsWith(";  time")) {
            result += line + '\n';
            continue;
        }
        switch (below(12)) {
        case 0:
            if (!line.isEmpty())
                line[int(below(line.size()))] = meaningful[below(meaningful.size())];
            break;
        case 1: line.truncate(int(below(line.size() + 1))); break;
        case 2: line.insert(int(below(line.size() + 1)), line.mid(int(below(line.size() + 1)), 4)); break;
        case 3: line.remove(int(below(line.size() + 1)), int(below(5))); break;
        case 4: result += QByteArray(foreign_lines[below(std::size(foreign_lines))].data()) + "\r\n"; break;
        case 5: line.replace(' ', '\t'); break;
        default: break;
        }
        result += line + '\n';
    }
    return result;
}

TEST_F(TextLines, FilesOfBothFormatsAreReadAsTheyWereForEverySetting)
{
    test_support::CanRig rig;
    ZelCanIf& can = rig.add({.database = database});
    for (const QString format : {"ASCII", "ASCII (Vector)"}) {
        for (int setting = 0; setting < setting_count; ++setting) {
            const TextLogOptions options = options_of(setting);
            SCOPED_TRACE(format.toStdString() + " setting " + std::to_string(setting));
            const QByteArray file = written(format, options, can, random_frames(random, 300));
            const QString extension = format == "ASCII" ? "txt" : "asc";
            for (const QByteArray& variant : {file, damaged(file, random)}) {
                const QString path = folder.write("read." + extension, variant);
                for (const std::string& text : replay(path, &can))
                    digest.addData(QByteArray::fromStdString(text + '\n'));
            }
        }
    }
    EXPECT_EQ(digest.result().toHex(), "da88f7a911eb2dd2508d45949120e584e720a0bac1f162af0fcf806b7533d350");
}

/// The file with bytes of every kind at random places: line ends of both kinds, NUL, bytes with the top bit and
/// characters that mean something to a reader; spans dropped or doubled; and sometimes cut short.
QByteArray mutated(QByteArray file, std::mt19937& random)
{
    constexpr std::string_view meaningful(" \t\r\n\0\x80\xff"
                                          "0123456789abcdefABCDEFxXrRdDTq.,:+-",
                                          42);
    const auto below = [&](std::size_t limit) { return int(random() % limit); };
    for (int count = below(40); count > 0; --count) {
        const int at = below(file.size() + 1);
        const char c = below(4) == 0 ? char(random()) : meaningful[std::size_t(below(meaningful.size()))];
        switch (below(4)) {
        case 0:
            if (at < file.size())
                file[at] = c;
            break;
        case 1: file.insert(at, c); break;
        case 2: file.remove(at, below(8)); break;
        default: file.insert(at, file.mid(below(file.size() + 1), below(80))); break;
        }
    }
    if (below(4) == 0)
        file.truncate(below(file.size() + 1));
    return file;
}

TEST_F(TextLines, AscLinesInTheWritersColumnsAreReadAsTheGeneralReadingReadsThem)
{
    test_support::CanRig rig;
    ZelCanIf& can = rig.add({.database = database});
    // Of each frame all it holds, also the bytes beyond its length, which a reading might leave behind
    const auto whole_text = [](const CanFrame& frame) {
        return text_of(frame) + " dlc " + std::to_string(frame.dlc) + " " +
               QByteArray(reinterpret_cast<const char*>(frame.data.data()), int(frame.data.size()))
                   .toHex()
                   .toStdString();
    };
    const auto read_both_ways = [&](const QByteArray& file) {
        const std::vector<std::string> read = replay(folder.write("columns.asc", file), &can, whole_text);
        const std::vector<std::string> general =
            replay(folder.write("general.asc", out_of_columns(file)), &can, whole_text);
        const auto [differs, from] = std::ranges::mismatch(read, general);
        EXPECT_TRUE(differs == read.end() && from == general.end())
            << "at " << differs - read.begin() << ": " << (differs == read.end() ? "nothing" : *differs) << " against "
            << (from == general.end() ? "nothing" : *from);
        return read;
    };

    // Lines near the limit of a line's length, cut short, with CR alone, NUL and bytes with the top bit
    const QByteArray line = "   1.2345 1  123             Rx   d 3  1  2 ff";
    const QByteArray header = "base hex  timestamps relative\r\n";
    for (const int length : {4093, 4094, 4095, 4096}) {
        for (const QByteArray end : {"\n", "\r\n"}) {
            SCOPED_TRACE(std::to_string(length) + " " + std::to_string(end.size()));
            const QByteArray padded = QByteArray(length - line.size(), ' ') + line + end;
            const auto read = read_both_ways(header + padded + line + end + padded);
            // What lies beyond the limit is dropped: here a digit of the last byte.
            ASSERT_EQ(read.size(), 3);
            EXPECT_TRUE(
                read[2].starts_with(length <= 4095 ? "3703500 ch0 123 f0 [01 02 FF]" : "3703500 ch0 123 f0 [01 02 0F]"))
                << read[2];
        }
    }
    const QByteArray unusual[] = {
        "1",
        line,
        line + "\r",
        line + "\r" + line + "\n",
        line.left(40) + '\0' + line.mid(41) + "\n",
        line.left(44) + "\x80\n",
        line + "\n" + line.left(20),
        "\n\n" + line + "\r\n" + line,
    };
    for (const QByteArray& file : unusual) {
        SCOPED_TRACE(file.toHex().toStdString());
        read_both_ways(file);
        read_both_ways(header + file);
    }

    // More than a read window of lines, so that lines come to lie across its edges, in every setting
    for (int setting = 0; setting < setting_count; ++setting) {
        SCOPED_TRACE("setting " + std::to_string(setting));
        const QByteArray file = written("ASCII (Vector)", options_of(setting), can, random_frames(random, 1500));
        ASSERT_GT(file.size(), 64 * 1024);
        for (const QByteArray& variant : {file, damaged(file, random), mutated(file, random), mutated(file, random)})
            read_both_ways(variant);
        if (HasFailure())
            return;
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

TEST(TextLineWords, AreTheRunsBetweenBlanksAndTabs)
{
    // Characters next to the blanks' codes, and bytes with the top bit, around runs of every length
    constexpr std::string_view alphabet(" \t\t  !\x08\n\x1f)a0\x80\xa0\xe9", 15);
    std::mt19937 random(27);
    for (int round = 0; round < 20'000; ++round) {
        std::string text;
        for (std::size_t count = random() % 40; count > 0; --count)
            text += alphabet[random() % alphabet.size()];
        SCOPED_TRACE(QByteArray::fromStdString(text).toHex().toStdString());

        std::vector<std::string_view> expected;
        for (std::size_t start = 0; (start = text.find_first_not_of(" \t", start)) != text.npos;) {
            const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
            expected.push_back(std::string_view(text).substr(start, end - start));
            start = end;
        }
        LogLineScanner line(text);
        ASSERT_EQ(LogLineScanner(text).skip_blanks(), std::min(text.find_first_not_of(" \t"), text.size()));
        for (const std::string_view word : expected)
            ASSERT_EQ(line.word(), word);
        ASSERT_TRUE(line.word().empty());
        ASSERT_TRUE(line.rest().empty());
    }
}

} // namespace
} // namespace log_test
