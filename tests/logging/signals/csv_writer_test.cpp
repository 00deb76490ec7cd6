/*
 * Records signal values into CSV files and compares the files with literal text, byte for byte. A
 * value of the first signal makes a line, while a value of another signal waits for the next such
 * line, so it has to be sent before the value whose line shall show it. Options are set by name
 * before the recording starts.
 */
#include "recording.h"

TEST(CsvWriter, ShapesItsLinesByTheOptions)
{
    // The literals are split behind \xb0, the degree sign in Latin-1, because the C that follows
    // would be read as one more hex digit.
    const struct {
        Options options;
        const char* text;
    } cases[] = {
        {{},
         "Time [s];rpm [1/min];temp [\xb0"
         "C]\n0:00:01.500;    1200;\n1:02:03.004;      -1;3.14159\n25:00:00.000;       7;\n"},
        {{{"time_format", 1}, {"comma", true}, {"repeat_value", true}, {"decimal_places", 3}},
         "Time [s];rpm [1/min];temp [\xb0"
         "C]\n1,500;    1200;\n3723,004;      -1;3,14\n90000,000;       7;3,14\n"},
        {{{"time_format", 2},
          {"signal_format", 1},
          {"column_separator", QString("||")},
          {"add_separator_to_end_of_line", true}},
         "Time [s]||rpm [1/min]||temp [\xb0"
         "C]||\n       0||0x000004b0||||\n       1||0xffffffff||3.14159||\n       2||0x00000007||||\n"},
        {{{"time_format", 9}, {"full_signal_names", true}, {"add_comment", true}, {"comment", QString("100%s\ntwo")}},
         "100%s\ntwo\nTime [s];Engine.rpm [1/min];Engine.temp [\xb0"
         "C]\n  1500;    1200;\n3723004;      -1;3.14159\n90000000;       7;\n"},
    };
    for (const auto& c : cases) {
        Recording recording("CSV", "run.csv", {{.name = "Engine.rpm", .unit = "1/min"}, {"Engine.temp", real, "°C"}},
                            c.options);
        ASSERT_TRUE(recording.start());
        recording.send(0, 1500, 1200);
        recording.send(1, 1600, 3.14159265);
        // This time is 1:02:03.004 or 3723.004 s. The value sent at 1600 appears in this line; the
        // next line leaves its cell empty unless repeat_value is set.
        recording.send(0, 3'723'004, -1);
        recording.send(0, 90'000'000, 7);
        ASSERT_TRUE(recording.stop());
        EXPECT_EQ(recording.read("run.csv"), QByteArray(c.text).replace("\n", "\r\n"));
    }
}

TEST(CsvWriter, WritesScaledValuesWithFixedDecimals)
{
    Recording recording("CSV", "run.csv", {{"scaled"}, {"plain"}}, {{"signal_format", 2}, {"decimal_places", 2}});
    // The raw value 3 becomes 3 * 0.5 + 100 = 101.5, written as 101.50.
    recording.writer->channel_at(0)->factor = 0.5;
    recording.writer->channel_at(0)->offset = 100;
    ASSERT_TRUE(recording.start());
    recording.send(1, 1, 3);
    recording.send(0, 1, 3);
    ASSERT_TRUE(recording.stop());
    EXPECT_EQ(recording.read("run.csv"), "Time [s];scaled;plain\r\n0:00:00.001;101.50;       3\r\n");
}

TEST(CsvWriter, SplitsBySizeAndStartsTheSeriesAnewWithEachRecording)
{
    Recording recording("CSV", "log", {{"a"}},
                        {{"limit_maximum_file_size", true}, {"maximum_file_size", 1}, {"time_format", 2}});
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(recording.start());
        for (int value = 1; value <= 55; ++value)
            recording.send(0, value, value);
        ASSERT_TRUE(recording.stop());

        EXPECT_EQ(recording.files().join(' '), "log0000. log0001.");
        EXPECT_EQ(recording.read("log0000.").size(), 12 + 54 * 19);
        EXPECT_EQ(recording.read("log0001."), "Time [s];a\r\n      54;      55\r\n");
    }
}

TEST(CsvWriter, ReportsANextFileThatCannotBeCreated)
{
    Recording recording("CSV", "run.csv", {{"a"}},
                        {{"limit_maximum_number_of_messages", true}, {"maximum_number_of_messages", 2}});
    // A directory of this name keeps the second file from being created. The failure shows in the
    // result of stop(), and the first file keeps its heading and three rows.
    QDir().mkdir(recording.path("run0001.csv"));
    ASSERT_TRUE(recording.start());
    for (int value = 1; value <= 7; ++value)
        recording.send(0, value, value);
    EXPECT_FALSE(recording.stop());
    EXPECT_EQ(recording.files(), QStringList{"run0000.csv"});
    EXPECT_EQ(recording.read("run0000.csv").count('\n'), 4);
}
