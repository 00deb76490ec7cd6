/*
 * Records values with the "Stiegele/MDF" writer and unpacks the two resulting files in Python,
 * `run` with its blocks and `run.dta` with its records. Each test starts a recording, sends values
 * as channel, time and value, stops, and only then inspects the output. The shared Python text
 * leaves `words` and `data` for the lines that a test appends.
 */
#include "recording.h"

namespace {

// The header takes 72 bytes, 16 for the signature and 14 times 4 for the words. struct.unpack()
// demands an exact length, so a block whose stated size does not fit its layout ends the script
// with an error.
const QString print_blocks = R"(
header = open('run', 'rb').read()
text = lambda field: field.rstrip(b'\0').decode('latin-1')
signature, *words = struct.unpack_from('<16s14I', header)
print(signature.rstrip(b'\0'), words[:8])
offset = 72
while offset < len(header):
    kind, size, version = struct.unpack_from('<3I', header, offset)
    layout = {100: '<I64s64s32sIiddII', 1: '<II128sI', 2: '<6Id3I'}[kind]
    fields = struct.unpack(layout, header[offset + 12:offset + size])
    print(kind, hex(version), ascii([text(f) if type(f) is bytes else f for f in fields]))
    offset += size
data = open('run.dta', 'rb').read()
)";

} // namespace

TEST(StiegeleMdfWriter, WritesBlocksAndRecordsThatFitEachOther)
{
    const QString long_name = "Engine." + QString(70, 'x');
    Recording recording("Stiegele/MDF", "run",
                        {{"Engine.Speed"},
                         {"raw", OutputValueType::byte_block},
                         {long_name, real, "°C"},
                         {"count", OutputValueType::unsigned_integer}},
                        {{"default_value", 7.5}});
    ASSERT_TRUE(recording.start());
    // The values sent at 12 first appear in the second record, and the not_a_number sent at 22
    // becomes the default 7.5 in the third.
    recording.send(0, 11, -4);
    recording.send(2, 12, 0.25);
    recording.send(3, 12, -1);
    recording.send(0, 21, 5);
    recording.send(2, 22, not_a_number);
    recording.send(0, 31, 6);
    ASSERT_TRUE(recording.stop());

    const QByteArray cut_name(63, 'x');
    // The byte block gets no channel, so the others are numbered 0 to 2, at offsets 0, 4 and 12 of
    // a 16-byte record.
    EXPECT_EQ(recording.inspect(print_blocks + "print(list(struct.iter_unpack('<idI', data)))"),
              "b'MDF_BINARY\\r\\n' [131073, 0, 1, 72, 0, 1, 16, 3]\n"
              "100 0x20001 [0, 'Speed', 'Engine.Speed', '', 5, -1, 1.0, 0.0, 0, 1]\n"
              "100 0x20001 [1, '" +
                  cut_name + "', '" + cut_name +
                  "', '\\xb0C', 10, -1, 1.0, 0.0, 4, 1]\n"
                  "100 0x20001 [2, 'count', 'count', '', 6, -1, 1.0, 0.0, 12, 1]\n"
                  "1 0x10001 [1, 0, 'run.dta', 0]\n"
                  "2 0x10001 [1, 1, 3, 0, 0, 0, 100.0, 0, 0, 0]\n"
                  "[(-4, 7.5, 7), (5, 0.25, 4294967295), (6, 7.5, 4294967295)]\n");
}

TEST(StiegeleMdfWriter, CountsTheTimeChannelOnFromTheStartOfTheRecording)
{
    constexpr int twenty_hours_ms = 20 * 3'600'000;
    Recording recording("Stiegele/MDF", "run", {{"a"}}, {{"time_channel", true}, {"time_interval", twenty_hours_ms}});
    ASSERT_TRUE(recording.start());
    // Two intervals have passed when the first value arrives, so two values make three records.
    recording.send(0, 2 * twenty_hours_ms + 1, 1);
    recording.send(0, 3 * twenty_hours_ms + 1, 1);
    ASSERT_TRUE(recording.stop());

    // The last six header words hold the start. The tolerance of 1500 seconds is below half an
    // hour, so a start in the wrong time zone fails.
    const QByteArray report = recording.inspect(print_blocks + R"(
from datetime import datetime
day, month, year, *clock = words[8:]
start = datetime(year, month, day, *clock)
assert abs((datetime.now() - start).total_seconds()) < 1500
unpack = lambda t: datetime(1980 + (t >> 26), t >> 22 & 15, t >> 17 & 31, t >> 12 & 31, t >> 6 & 63, t & 63)
print([(unpack(time) - start).total_seconds() / 3600 for time, _ in struct.iter_unpack('<Ii', data)]))");
    EXPECT_THAT(report.toStdString(),
                testing::AllOf(testing::HasSubstr("72, 0, 1, 8, 2]"),
                               testing::HasSubstr("[0, '_DateTime32', '', '', 15, -1, 1.0, 0.0, 0, 1]"),
                               testing::HasSubstr("[1, 'a', 'a', '', 5, -1, 1.0, 0.0, 4, 1]"),
                               testing::EndsWith("[0.0, 20.0, 40.0]\n")));
}
