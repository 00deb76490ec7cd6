/*
 * Checks when the recorder writes a row, when rows reach the disk and how failures are reported,
 * through files of real recordings. A sample on channel 0 drives the rows; samples on other
 * channels wait as the current value until the next row takes them. Several tests repeat the same
 * steps for each name in `formats`, since the rules hold whatever the format.
 */
#include "recording.h"

#include "support/allocations.h"

#include <thread>

namespace {

const QStringList formats = {"CSV", "DIAdem/DAT", "Stiegele/MDF", "RPCIII", "MatlabL5/DAT"};

} // namespace

TEST(OutputRecorder, WritesEveryRowThatIsDue)
{
    // With an implicit time, a grid row is due once a sample lies past it: at an interval of 10, a
    // sample at 35 gives 10, 20 and 30, but one at 30 gives just 10 and 20. An interval of 0 acts
    // as 1. With an explicit time a row needs a later time than the last one, so 0, 7, 7, 3, 9
    // leaves rows at 0, 7 and 9. The last case goes beyond 32 bits.
    const struct {
        bool implicit;
        int interval;
        std::vector<int64_t> times;
        int rows;
        int64_t row_time;
    } cases[] = {
        {true, 10, {35}, 3, 30},
        {true, 10, {30}, 2, 20},
        {true, 10, {200, 150}, 19, 190},
        {true, 0, {5}, 4, 4},
        {false, 10, {0, 7, 7, 3, 9}, 3, 9},
        {false, 10, {0, 0}, 1, 0},
        {false, 10, {1, 5'000'000'000}, 2, 5'000'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Recording recording("CSV", "run.csv", {{"a"}, {"b"}},
                            {{"time_implicit", c.implicit}, {"time_interval", c.interval}});
        ASSERT_TRUE(recording.start());
        recording.send(1, 1000, 1);
        for (const int64_t time : c.times)
            recording.send(0, time, 1);
        ASSERT_TRUE(recording.stop());
        // A sample after the stop must neither add a row nor move the time.
        recording.send(0, 6'000'000'000, 1);

        // The extra line is the header.
        EXPECT_EQ(recording.read("run.csv").count("\r\n"), c.rows + 1);
        EXPECT_EQ(recording.writer->time_ms(), c.row_time);
    }
}

TEST(OutputRecorder, KeepsAFirstSampleStampedAtTimeZero)
{
    // A replay of a file whose first line has the time 0 starts the recording this way.
    for (const int64_t first : {0, 1}) {
        SCOPED_TRACE(first);
        Recording csv("CSV", "run.csv", {{"a"}, {"b"}});
        Recording dat("DIAdem/DAT", "run.dat", {{"a"}, {"b"}}, {{"time_implicit", false}});
        for (Recording* recording : {&csv, &dat}) {
            ASSERT_TRUE(recording->start());
            // Channel 1 gets this single value, so it appears in the first row and the column
            // stays empty afterwards.
            recording->send(1, first, 9);
            for (int sample = 0; sample < 200; ++sample)
                recording->send(0, first + sample * 10, sample + 5);
            ASSERT_TRUE(recording->stop());
        }

        const QList<QByteArray> lines = csv.read("run.csv").split('\n');
        // One header, 200 rows and the empty piece after the last line break. Index 200 is thus
        // the last row, with sample 199: 1990 ms after the first and the value 204.
        ASSERT_EQ(lines.size(), 202);
        EXPECT_EQ(lines[1].trimmed(),
                  QByteArray(first == 0 ? "0:00:00.000;       5;       9" : "0:00:00.001;       5;       9"));
        EXPECT_EQ(lines[200].trimmed(), QByteArray(first == 0 ? "0:00:01.990;     204;" : "0:00:01.991;     204;"));
        // Time and two values of 8 bytes each a row.
        EXPECT_EQ(QFileInfo(dat.path("run.d01")).size(), 200 * 24);
    }
}

TEST(OutputRecorder, RowsReachTheFileEverySecondAndOnAFlush)
{
    Recording recording("CSV", "run.csv", {{"a"}});
    ASSERT_TRUE(recording.start());
    recording.send(0, 900, 1);
    // This sample passes the one-second mark, and its own row must already be in the file when it
    // is read. The next one, at 1200 ms, falls within the same second and needs the explicit
    // flush.
    recording.send(0, 1100, 2);
    EXPECT_TRUE(recording.read("run.csv").endsWith("2\r\n"));
    recording.send(0, 1200, 3);
    recording.recorder.flush();
    EXPECT_TRUE(recording.read("run.csv").endsWith("3\r\n"));
}

TEST(OutputRecorder, DoesNotStartOnAFileThatCannotBeWritten)
{
    for (const QString& format : formats) {
        SCOPED_TRACE(format.toStdString());
        Recording recording(format, "full", {{"a"}});
        // /dev/full can be opened but refuses every write for lack of space, so start() has to
        // push its first output to the device to notice.
        ASSERT_TRUE(QFile::link("/dev/full", recording.path("full")));
        EXPECT_FALSE(recording.start());

        recording.writer->set_file_name(recording.path("missing/run"));
        EXPECT_EQ(recording.writer->open(), OutputResult::cannot_open);
        recording.writer->set_file_name({});
        EXPECT_EQ(recording.writer->open(), OutputResult::no_file_name);
        EXPECT_FALSE(recording.writer->writeHeader());
        EXPECT_FALSE(recording.writer->writeRow());
        EXPECT_FALSE(recording.writer->writeTrailer());
    }
}

TEST(OutputRecorder, ReportsADiskThatFillsUpOnceAndRecordsAgainAfterwards)
{
    // The short recording never fills the buffer.
    for (const int values : {3000, 100'000}) {
        for (const QString& format : formats) {
            SCOPED_TRACE(format.toStdString() + ", " + std::to_string(values));
            Recording recording(format, "run", {{"a"}});
            {
                // The limit ends with this block, so the second start on the same recording finds
                // room again.
                const test_support::FileSizeLimit limit(6000);
                ASSERT_TRUE(recording.start());
                int reports = 0;
                for (int value = 1; value <= values; ++value) {
                    recording.send(0, value * 10, value);
                    // take_failure clears what it reports. The failure may surface during a sample
                    // or not before the final write in stop(), but the two together must report it
                    // exactly once.
                    reports += recording.recorder.take_failure();
                }
                EXPECT_EQ(reports + !recording.stop(), 1);
            }
            ASSERT_TRUE(recording.start());
            recording.send(0, 50, 1);
            EXPECT_TRUE(recording.stop());
        }
    }
}

TEST(OutputRecorder, TakesValuesWithoutAllocating)
{
    for (const QString& format : formats) {
        Recording recording(format, "run", {{"first signal"}, {"second signal", real}});
        ASSERT_TRUE(recording.start());
        const auto send_values = [&](int from, int to) {
            for (int value = from; value < to; ++value) {
                recording.send(1, value * 10, value / 3.0);
                recording.send(0, value * 10, value);
            }
        };
        // The first nine rows may still allocate. The measured ones run from 100 to 49990 ms and
        // so include the regular writes to disk.
        send_values(1, 10);
        const size_t before = test_support::allocation_count();
        send_values(10, 5000);
        EXPECT_EQ(test_support::allocation_count(), before) << format.toStdString();
    }
}

TEST(OutputRecorder, KeepsRowsWholeWhenTwoThreadsFeedASplitSeries)
{
    Recording recording("CSV", "run.csv", {{"a"}, {"b", real}}, {{"limit_maximum_number_of_messages", true}});
    ASSERT_TRUE(recording.start());
    {
        // This one is still sending when the recording stops.
        const std::jthread second([&](const std::stop_token& stop) {
            for (int value = 0; !stop.stop_requested(); ++value)
                recording.send(1, value, value * 0.5);
        });
        std::jthread([&] {
            for (int value = 1; value <= 3500; ++value)
                recording.send(0, value, value);
        }).join();
        ASSERT_TRUE(recording.stop());
    }

    // A torn row would show up as a field count other than 3, and a lost or repeated one would
    // break the sequence in column a. With the default limit a file takes 1001 rows: 3 * 1001 +
    // 497 = 3500.
    EXPECT_EQ(recording.inspect(R"(
import csv
values = []
for name in sorted(os.listdir()):
    head, *rows = csv.reader(open(name, newline=''), delimiter=';')
    values += [int(row[1]) for row in rows]
    print(name, head, len(rows), {len(row) for row in rows})
assert values == list(range(1, 3501)))"),
              "run0000.csv ['Time [s]', 'a', 'b'] 1001 {3}\n"
              "run0001.csv ['Time [s]', 'a', 'b'] 1001 {3}\n"
              "run0002.csv ['Time [s]', 'a', 'b'] 1001 {3}\n"
              "run0003.csv ['Time [s]', 'a', 'b'] 497 {3}\n");
}
