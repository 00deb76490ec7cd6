/*
 * Checks the ASCII text format from both sides: the exact columns the writer produces, and the
 * frames or errors that replay gets back from a file. Most tests send frames through record and
 * compare the replayed texts with texts_of the same frames. Faulty input comes from a file written
 * by hand. Where names stand in for identifiers, the same interface with its database serves both
 * writing and reading.
 */
#include "logs.h"

namespace log_test {
namespace {

using TimeFormat = TextLogOptions::TimeFormat;
using AsciiLog = LogTest;

// Bit 31 of a BO_ number marks an extended identifier: 2364540158 is 0x80000000 + 0x0cf004fe. The
// two CruiseControlVehicleSpeed names share their first 20 characters, which is all that a log
// line keeps of a name.
const QByteArray j1939_database = R"(VERSION ""
BU_: Engine
BO_ 2364540158 ElectronicEngineControl01: 8 Engine
BO_ 2348876030 TorqueSpeedControl: 8 Engine
BO_ 2566844926 CruiseControlVehicleSpeedA: 8 Engine
BO_ 2566845182 CruiseControlVehicleSpeedB: 8 Engine
BO_ 2348810494 GroupZero: 8 Engine
BO_ 256 Face: 1 Engine
BA_DEF_ "ProtocolType" STRING;
BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG";
BA_DEF_DEF_ "VFrameFormat" "J1939PG";
BA_ "ProtocolType" "J1939";
BA_ "VFrameFormat" BO_ 256 0;
)";

ZelCanIf& add_interface(test_support::CanRig& rig, const QString& protocol)
{
    return rig.add(
        {.database = j1939_database, .adjust = [&](CanSettings& settings) { settings.protocol = protocol; }});
}

TEST_F(AsciiLog, WritesFixedColumns)
{
    const uint32_t many_flags = CANMSG_FLAG_EXT_ID | CANMSG_FLAG_NERR | CANMSG_FLAG_REMOTE | CANMSG_FLAG_BRS |
                                CANMSG_FLAG_TXRQ | CANMSG_FLAG_HW_OVERRUN;
    // 3'723'004'990 us is 1:02:03.00499 and is cut, not rounded, to .004. The last frame lies at
    // 100 hours, one digit more than the hour column holds. As an error frame it shows neither its
    // identifier nor its data, but it still takes number 3 in the counter column.
    record(*logger("ASCII"),
           {at(3'723'004'990, can_frame(0x123, {1, 2, 0xab})), at(0, can_frame(0xfff, {}, many_flags), 1),
            at(360'000'000'000, can_frame(7, {1}, CANMSG_FLAG_ERROR))});
    const QStringList lines = QString(folder.read("run.txt")).split("\r\n");
    EXPECT_THAT(
        lines.mid(5, 11),
        ElementsAre("Settings:", "   Format of data field: HEX", "   Format of id field: HEX", "   Time: Absolute",
                    "   CAN Database for Id: ON", "",
                    "        Time        CAN Identifier  Flags   DLC Data                          Counter Ch",
                    QString(88, '='),
                    " 1:02:03.004                   123           3  01 02 ab                            1  0",
                    " 0:00:00.000                   fff  XERQ#    0                                      2  1",
                    "100:00:00.000                                    ERROR FRAME                         3  0"));
    EXPECT_THAT(lines.mid(17), ElementsAre(QString(88, '='), "", ""));
}

TEST_F(AsciiLog, EachAppendedRunIsReadWithItsOwnSettings)
{
    const std::vector frames{
        at(0, can_frame(0x7ff, {0x10, 0xff}, CANMSG_FLAG_TXACK)),
        at(5000, can_frame(0, {}, CANMSG_FLAG_ERROR)),
        at(61'000'000,
           can_frame(0xabcdef, std::vector<uint8_t>(64, 99), CANMSG_FLAG_EXT_ID | CANMSG_FLAG_FDF | CANMSG_FLAG_BRS)),
    };
    std::vector<CanFrame> expected;
    for (const TextLogOptions& options : {TextLogOptions{TimeFormat::seconds, false, true, false, false},
                                          TextLogOptions{TimeFormat::clock, true, false, false, true}}) {
        // Both runs go to the same file, so the reader has to change its settings at the second
        // header. The times are whole milliseconds because the clock form prints no finer ones.
        record(*text_logger("ASCII", options), frames);
        expected.insert(expected.end(), frames.begin(), frames.end());
    }
    EXPECT_EQ(replay(folder.filePath("run.txt")), texts_of(expected));
}

TEST_F(AsciiLog, NamesAndProtocolColumnsReplayToTheSameFrames)
{
    const std::vector frames{
        can_frame(0x0cf004fe, {1, 2, 3}, CANMSG_FLAG_EXT_ID),
        can_frame(0x18f00421, {4}, CANMSG_FLAG_EXT_ID), // the same group from another sender
        can_frame(0x0c011234, {5}, CANMSG_FLAG_EXT_ID), // an addressed group
        can_frame(0x1fabcdef, {}, CANMSG_FLAG_EXT_ID),
        can_frame(0x100, {6}),
        can_frame(0x0, {7}),
        can_frame(0, {}, CANMSG_FLAG_ERROR),
    };
    for (const QString protocol : {"ARINC825", "ISO11783", "J1939", ""}) {
        SCOPED_TRACE(protocol.toStdString());
        test_support::CanRig rig;
        ZelCanIf& can = add_interface(rig, protocol);
        // Each protocol writes the same file again; appended runs would add up in the counts
        // below.
        const auto log = logger("ASCII", {.write_mode = LogWriteMode::overwrite});
        log->set_interface(&can);
        record(*log, frames);

        const QByteArray text = folder.read("run.txt");
        const bool by_group = protocol == "J1939" || protocol == "ISO11783";
        // 0x0cf004fe and 0x18f00421 differ in priority and sender but share the group f004.
        // Matching by group therefore names both, matching by the whole identifier the first
        // alone.
        EXPECT_EQ(text.count("ElectronicEngineCont  X"), by_group ? 2 : 1);
        EXPECT_EQ(text.count("TorqueSpeedControl"), by_group ? 1 : 0);
        // The standard frame with identifier 0 must not be taken for the extended message of group
        // 0.
        EXPECT_FALSE(text.contains("GroupZero"));
        // Two different identifiers can stand under one name, so a line has to hold enough beside
        // the name to restore the whole identifier.
        EXPECT_EQ(replay(log->path(), &can), texts_of(frames));
    }
}

TEST_F(AsciiLog, AFaultyLineIsReportedAndReadingGoesOn)
{
    // Without a header the times add up: 500 us and 500 us give 1000. Behind the "Converted" line
    // they count from the start, so 2:03.5 is 123500000. The line of 9000 signs yields nothing,
    // not even for the frame text at its end. The last two lines yield a single InvalidContents
    // and no frame.
    const QString path = folder.write("hand.txt", "0.0005       7ff  E o  1  01\n"
                                                  "0.0005  Face   1  02\n"
                                                  "1.2.3       1  0\n"
                                                  "1:2:3:4.0       1  0\n"
                                                  "0.0       1  Z  0\n"
                                                  "0.0       1  2  01\n"
                                                  "0.0       1  1  100\n"
                                                  "0.0  Unknown  0\n"
                                                  "0.0  CruiseControlVehicle  X  0\n"
                                                  "Converted from Memorator\n" +
                                                      QByteArray(9000, '#') +
                                                      "1.0       1  0\n"
                                                      "2:03.5       1  0\n"
                                                      "Plugin: Other\n"
                                                      "0.0       1  0");
    test_support::CanRig rig;
    EXPECT_THAT(replay(path, &add_interface(rig, "")),
                ElementsAre("500 ch0 7ff f0 [01]", "1000 ch0 100 f0 [02]", "InvalidTimestamp", "InvalidTimestamp",
                            "InvalidFlags", "InvalidData", "InvalidData", "IdLookupError", "IdLookupError",
                            "123500000 ch0 1 f0 []", "InvalidContents"));
    // With no interface there is no database to look "Face" up in, and the error is a different
    // one.
    EXPECT_EQ(replay(path).at(1), "InvalidId");
}

} // namespace
} // namespace log_test
