/*
 * Reads LIN description files and checks the resulting network, frames, signals and schedules,
 * then the messages for faulty input. Constructing a LoadedFile does the whole load, so a test
 * just inspects the recorded remarks and the cluster. The detailed values belong to the fixture
 * doors.ldf, while a broader test walks through every LDF file that database_files finds.
 */
#include "loaded_file.h"

using testing::ElementsAre;
using testing::IsEmpty;

TEST(Ldf, ReadsNodesFramesAndScaledSignals)
{
    const LoadedFile file(ZEL_TEST_DATA_DIR + "/doors.ldf");
    ASSERT_THAT(file.errors, IsEmpty());
    EXPECT_THAT(file.warnings, ElementsAre(testing::HasSubstr("'Temperature' has several scales")));
    const CANdbLinNetwork& network = file.cluster.lin.value();
    // The bitrate is held in bits per second, although an LDF file states it in kbps.
    EXPECT_EQ(network.bitrate, 10417U);
    EXPECT_EQ(network.master, "Body");
    EXPECT_EQ(network.slaves.at(0).protocol_version, "2.0");
    EXPECT_EQ(network.slaves.at(1).protocol_version, "2.1");

    EXPECT_THAT(file.cluster.find_message(1)->initial_data, ElementsAre(0xf7));
    const CANdbMessage& status = *file.cluster.find_message(0x22);
    EXPECT_THAT(status.transmitters, ElementsAre("Door"));
    EXPECT_THAT(status.initial_data, ElementsAre(0xff, 0, 0x34, 0x12));
    const CANdbSignal& temperature = *status.find_signal("Temperature");
    EXPECT_EQ(temperature.to_physical(100), 10);
    EXPECT_EQ(std::pair(temperature.minimum, temperature.maximum), std::pair(-40.0, 85.0));
    EXPECT_EQ(temperature.unit, "degC");
    // The text is looked up by raw value: 255 lies beyond the physical maximum of 85 and still has
    // one.
    EXPECT_EQ(*temperature.value_text(255), "error");
}

TEST(Ldf, ResolvesSlotsToIdentifiersAndCommandsToRequests)
{
    using enum CANdbLinSlot::Kind;
    const LoadedFile file(ZEL_TEST_DATA_DIR + "/doors.ldf");
    std::vector<std::tuple<CANdbLinSlot::Kind, int, double, size_t>> normal;
    for (const CANdbLinSlot& slot : file.cluster.lin.value().find_schedule_table("Normal")->entries)
        normal.emplace_back(slot.kind, slot.id, slot.delay_ms, slot.associated_ids.size());
    // The event-triggered slot has an identifier of its own, 0x3a. The sporadic slot has none and
    // carries 1, the same as the first unconditional slot.
    EXPECT_EQ(normal, (decltype(normal){{unconditional, 1, 10, 0},
                                        {unconditional, 0x22, 12.5, 0},
                                        {event_triggered, 0x3a, 10, 1},
                                        {sporadic, 1, 5, 1},
                                        {slave_response, 0x3d, 20, 0}}));

    std::vector<std::string> requests;
    for (const CANdbLinSlot& slot : file.cluster.lin->find_schedule_table("Setup")->entries)
        requests.push_back(QByteArray(reinterpret_cast<const char*>(slot.request.value().data()), 8).toHex().data());
    // Apart from the free bytes 01 to 08, the second byte counts the bytes in use after it, and ff
    // fills the rest: 01 covers b6 alone. Frame identifiers go out with their two parity bits, so
    // 0x22 becomes e2 and 0x3a becomes ba.
    EXPECT_THAT(requests, ElementsAre("0106b03412785621", "2106b701e2baffff", "2106b134120210e2", "2106b13412021040",
                                      "0701b6ffffffffff", "2106b40102030405", "7f06b3010301ff09", "0102030405060708",
                                      "0106b03412785602"));
}

TEST(Ldf, EveryFileHasFramesWithSignalsAndASchedule)
{
    for (const QString& path : database_files("*.ldf")) {
        SCOPED_TRACE(path.toStdString());
        const LoadedFile file(path);
        // Warnings are allowed here, but an error ends the test at that file.
        ASSERT_THAT(file.errors, IsEmpty());
        EXPECT_FALSE(file.cluster.messages().at(0)->signal_list().empty());
        EXPECT_FALSE(file.cluster.lin.value().schedule_tables.at(0).entries.empty());
    }
}

TEST(Ldf, FailsOnAnErrorAndNamesItsLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"LIN_speed = 19.2;", "2: 'kbps' expected before ';'"},
        {"Frames {\nF: 1, A, 9 {} }", "3: Number from 0 to 8 expected, found 9"},
        {"Frames { F: 1, A, 1 {\nS, 0; } }", "3: Signal 'S' is not defined"},
        {"Schedule_tables { T {\nF delay 1 ms; } }", "3: Frame 'F' is not defined"},
        {"Schedule_tables { T { FreeFormat { 1 } delay 1 ms; } }",
         "2: Unknown command or wrong arguments: 'FreeFormat'"},
        {"Signal_groups { {", "2: '}' expected at the end of the file"},
    };
    for (const auto& [text, error] : cases) {
        const LoadedFile file("bad.ldf", QByteArray("LIN_description_file;\n") + text);
        EXPECT_EQ(file.result, CANdbFileIo::syntax_error) << text;
        EXPECT_THAT(file.errors, ElementsAre(error));
        // A failed load must leave no network behind in the cluster.
        EXPECT_FALSE(file.cluster.lin);
    }
}
