/*
 * Checks the Vector ASCII format against the project's own reader and against python-can as an
 * independent one. Files go both ways: what the loggers write is read by Python, and what Python
 * writes is replayed here. Further tests use lines written by hand to pin down how times add up,
 * which errors are reported, and that the place of a line in the file makes no difference.
 * Replayed frames are compared as texts that give time in microseconds, channel, identifier, flags
 * and data.
 */
#include "logs.h"
#include "support/programs.h"

namespace log_test {
namespace {

using AscLog = LogTest;

TEST_F(AscLog, OpensInAnIndependentReader)
{
    // With a locale that has a decimal comma in force, the times in the file must still be written
    // with a point.
    const test_support::CommaLocale locale;
    for (const bool hexadecimal : {true, false}) {
        // Loggers append by default, so the first round's file has to go before the second.
        QFile::remove(folder.filePath("run.asc"));
        record(*text_logger("ASCII (Vector)", {.data_hex = hexadecimal}),
               {at(1'234'560, can_frame(0x123, {1, 2, 0xff})),
                at(2'000'000, can_frame(0x1fffffff, {16}, CANMSG_FLAG_EXT_ID), 1),
                at(3'000'100, can_frame(0x10, {9, 9}, CANMSG_FLAG_REMOTE)),
                at(4'000'000, can_frame(0x7ff, {}, CANMSG_FLAG_TXACK), 1),
                at(12'345'678'900, can_frame(0, {}, CANMSG_FLAG_ERROR), 1)});

        const QByteArray text = folder.read("run.asc");
        EXPECT_EQ(text.count('\n'), text.count("\r\n"));
        EXPECT_TRUE(text.endsWith("\r\n12345.6789 2  ErrorFrame\r\nEnd Triggerblock\r\n"));
        // The option covers the identifier as well as the data: 0x123 is 291 in decimal.
        EXPECT_TRUE(text.contains(hexadecimal ? "\n   1.2345 1  123             Rx   d 3  1  2 ff\r"
                                              : "\n   1.2345 1  291             Rx   d 3   1   2 255\r"));
        EXPECT_EQ(test_support::run_python(R"(
import can, sys
for m in can.ASCReader(sys.argv[1]):
    kind = 'error' if m.is_error_frame else (f'{m.arbitration_id:x}' + 'x' * m.is_extended_id + 'r' * m.is_remote_frame)
    print(f'{m.timestamp:.4f}', m.channel, kind, 'rx' if m.is_rx else 'tx', m.dlc, m.data.hex(), end='|'))",
                                           {folder.filePath("run.asc")}),
                  "1.2345 0 123 rx 3 0102ff|2.0000 1 1fffffffx rx 1 10|3.0001 0 10r rx 2 |4.0000 1 7ff tx 0 |"
                  "12345.6789 1 error rx 0 |");
    }
}

TEST_F(AscLog, ReadsTheFdLinesOfAnIndependentWriter)
{
    const QString path = folder.filePath("fd.asc");
    test_support::run_python(R"(
import can, sys
with can.ASCWriter(sys.argv[1]) as writer:
    for time, length, fd, brs in (1, 2, False, False), (2, 16, True, False), (3, 64, True, True), (4, 1, True, False):
        writer(can.Message(float(time), 0x123, time == 3, channel=time % 2, data=[0xab] * length, is_fd=fd, bitrate_switch=brs)))",
                             {path});
    const auto data = [](std::size_t length) { return std::vector<uint8_t>(length, 0xab); };
    // The writer takes its times from the first message, so 1 to 4 s come back as 0 to 3 s. Only
    // the message at 3 s has the extended identifier and the bit rate switch.
    EXPECT_EQ(
        replay(path),
        texts_of({at(0, can_frame(0x123, data(2)), 1), at(1'000'000, can_frame(0x123, data(16), CANMSG_FLAG_FDF)),
                  at(2'000'000, can_frame(0x123, data(64), CANMSG_FLAG_FDF | CANMSG_FLAG_BRS | CANMSG_FLAG_EXT_ID), 1),
                  at(3'000'000, can_frame(0x123, data(1), CANMSG_FLAG_FDF))}));
}

TEST_F(AscLog, RelativeTimesDoNotDrift)
{
    std::vector<CanFrame> frames;
    for (int index = 0; index <= 1000; ++index)
        frames.push_back(at(index * 900, can_frame(20, {20})));
    record(*text_logger("ASCII (Vector)", {.data_hex = false, .abs_time = false}), frames);
    // 1001 frames have 1000 gaps of 900 us. Each is written as 0.0009, and their sum must still
    // hit every frame's time exactly.
    EXPECT_EQ(folder.read("run.asc").count("   0.0009 1"), 1000);

    // Appends a run with absolute times to the relative one. Its frame must come back at 900 us
    // and not be added to the 900'000 us reached before.
    record(*logger("ASCII (Vector)"), {frames[1]});
    frames.push_back(frames[1]);
    EXPECT_EQ(replay(folder.filePath("run.asc")), texts_of(frames));
}

TEST_F(AscLog, EveryLineCountsForTheTimeWhateverItHolds)
{
    test_support::CanRig rig;
    // 2147483920 is 0x80000000 + 0x110, an extended identifier. The name begins with "ErrorFrame",
    // so a reader that compares just the beginning would take the message for an error frame.
    ZelCanIf& can = rig.add({.database = "VERSION \"\"\nBU_: E\nBO_ 2147483920 ErrorFrameCount: 1 E\n"});
    // Without a header the times are relative. After 1.5 s, four lines of 1 s each bring the error
    // frame to 5.5 s, though three of them yield no frame.
    const QString path = folder.write("hand.asc", "1,5 1 7ffx Tx d 2 01 02\n"
                                                  "1 1 7ff TxRq d 0\n"
                                                  "1 1 Statistic: D 0 R 0\n"
                                                  "1 Start of measurement\n"
                                                  "1 5 ErrorFrame\n"
                                                  "1 12 ErrorFrameCount Rx d 1 03\n"
                                                  "1 CANFD 2 Rx 5     Other 0 1 1 1 04 0 0 0\n"
                                                  "1 CANFD 1 Rx 5 0 0 9 12 04\n"
                                                  "1 1 Unknown Rx d 0\n"
                                                  "1 1 5 Zx d 0\n"
                                                  "1 1 5 Rx d\n"
                                                  "1 1 5 Rx d 2 01\n"
                                                  "0.0000109 0 5 Rx r 1\n");
    // The five lines behind the frame at 7.5 s give four errors and no frame, but each still adds
    // its second. The last line adds 10.9 us, cut to 10, which makes 12500010. Channel 12 comes
    // out as ch8, and both 0 and 1 as ch0.
    EXPECT_THAT(replay(path, &can), ElementsAre("1500000 ch0 7ff f44 [01 02]", "5500000 ch1 0 f20 []",
                                                "6500000 ch8 110 f4 [03]", "7500000 ch1 5 f40000 [04]", "InvalidId",
                                                "InvalidFlags", "InvalidDlc", "InvalidData", "12500010 ch0 5 f1 [00]"));
}

TEST_F(AscLog, LinesReadAsTheyAreWhereverTheReadingWindowCutsThem)
{
    // Lines in the writer's columns and near them, with either line end; one has more blanks in front than a line may
    // hold, and so is none. Repeated, the lines come to lie across each place where the file is read in pieces.
    const QByteArray lines = "   1.2345 1  123             Rx   d 8  1  2  3  4  5  6  7 ff\r\n"
                             "   1.2346 2  1fffffffx       Tx   r 8\n"
                             "   1.2347 1  7ff             Rx   d 2  1  2 \r\n"
                             "   1.2348 1  7ff             Rx   d 2  1  2 ErrorFrame\r\n"
                             "   1.2349 1  7ff             Rx   d 2 1 2\r\n"
                             "   1.2350 1  7ff             Rx   d 2  1  2\r\r\n" +
                             QByteArray(5000, ' ') + "1.2351 1  5             Rx   d 0\r\n" +
                             "   1.2352 1  5               Rx   d 0\r\n";
    // Absolute times matter here: with relative ones each copy of the lines would come back with
    // later times than the one before.
    const QByteArray header = "base hex  timestamps absolute\r\n";
    const std::vector<std::string> once = replay(folder.write("once.asc", header + lines));
    // Eight lines give seven results, as the one behind 5000 blanks is skipped without an error. A
    // second carriage return at a line's end makes the data invalid, while a trailing blank does
    // no harm. The remote frame comes back with zeros for its eight bytes.
    ASSERT_THAT(once, ElementsAre("1234500 ch0 123 f0 [01 02 03 04 05 06 07 FF]",
                                  "1234600 ch1 1fffffff f45 [00 00 00 00 00 00 00 00]", "1234700 ch0 7ff f0 [01 02]",
                                  "1234800 ch0 0 f20 []", "1234900 ch0 7ff f0 [01 02]", "InvalidData",
                                  "1235200 ch0 5 f0 []"));

    // One copy is over 5000 bytes long, so 200 of them make more than a million bytes and the cuts
    // fall at many different places in the lines.
    constexpr int copies = 200;
    std::vector<std::string> expected;
    for (int copy = 0; copy < copies; ++copy)
        expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(replay(folder.write("copies.asc", header + lines.repeated(copies))), expected);
}

TEST_F(AscLog, AClassicLengthCodeAboveEightReadsEightBytes)
{
    // The codes D and 9 stand in front of eight bytes each. A reader that took them as byte counts
    // would miss 5 bytes in one line and 1 in the other.
    const QString path = folder.write("code.asc", "base hex  timestamps absolute\n"
                                                  "Begin Triggerblock\n"
                                                  "   13.258600 1  100             Rx   d 2 01 02\n"
                                                  "   13.258671 1  3FF  Tx  d D 55 AA 01 02 03 04 05 06\n"
                                                  "   13.258700 2  101x            Rx   d 1 07\n"
                                                  "   13.258800 1  102             Rx   d 9 01 02 03 04 05 06 07 08\n");
    const std::vector frames{
        at(13'258'600, can_frame(0x100, {1, 2})),
        at(13'258'670, can_frame(0x3ff, {0x55, 0xaa, 1, 2, 3, 4, 5, 6}, CANMSG_FLAG_TXACK)),
        at(13'258'700, can_frame(0x101, {7}, CANMSG_FLAG_EXT_ID), 1),
        at(13'258'800, can_frame(0x102, {1, 2, 3, 4, 5, 6, 7, 8})),
    };
    EXPECT_EQ(replay(path), texts_of(frames));

    // The length that the independent reader gives the code is its own; the rest must agree.
    record(*text_logger("ASCII (Vector)", {}), frames);
    const auto read_by_python = [](const QString& file) {
        return test_support::run_python(R"(
import can, sys
for m in can.ASCReader(sys.argv[1]):
    print(f'{m.timestamp:.3f}', m.channel, f'{m.arbitration_id:x}' + 'x' * m.is_extended_id, 'rx' if m.is_rx else 'tx',
          m.data.hex(), end='|'))",
                                        {file});
    };
    // The logger's own file and the handwritten one must mean the same to the Python reader. The
    // check below then fixes what that meaning is.
    EXPECT_EQ(read_by_python(folder.filePath("run.asc")), read_by_python(path));
    EXPECT_EQ(read_by_python(path), "13.259 0 100 rx 0102|13.259 0 3ff tx 55aa010203040506|13.259 1 101x rx 07|"
                                    "13.259 0 102 rx 0102030405060708|");
}

} // namespace
} // namespace log_test
