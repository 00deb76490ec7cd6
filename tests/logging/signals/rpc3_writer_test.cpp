/*
 * Records .rsp files and decodes them with a small Python reader, which checks the header while it
 * prints the parameters and samples a test asks for. Rows come at a fixed interval, 5 ms unless
 * options say otherwise, and are stored as 16-bit samples in frames of 1024 per channel.
 */
#include "recording.h"

namespace {

/// Prints the named parameters, then each channel's samples as runs of (value, count).
QByteArray describe(const Recording& recording, const QString& keywords)
{
    // The header is a table of 32-byte keys and 96-byte values. Bytes 160 to 256 are the value of
    // the second entry, the number of 512-byte blocks, so 10 means that samples start at byte
    // 5120. reshape fails unless the data matches FRAMES and CHANNELS exactly.
    return recording.inspect(QString(R"(
import itertools, numpy, re
content = open('run.rsp', 'rb').read()
text = lambda field: field.rstrip(b'\0').decode('latin-1')
size = int(text(content[160:256])) * 512
pairs = [(text(key), text(value)) for key, value in struct.iter_unpack('32s96s', content[:size]) if any(key)]
header = dict(pairs)
assert len(pairs) == int(header['NUM_PARAMS']) and pairs[-1][0] == 'PARENT_1'
assert re.fullmatch(r'\d\d-[A-Z][a-z]{2}-\d{4} \d\d:\d\d:\d\d', header['DATE'])
print(*(header[key] for key in '%1'.split()))
frames = numpy.frombuffer(content[size:], '<i2').reshape(int(header['FRAMES']), int(header['CHANNELS']), 1024)
for channel in range(frames.shape[1]):
    print([(value, len(list(run))) for value, run in itertools.groupby(frames[:, channel].ravel().tolist())])
)")
                                 .arg(keywords));
}

} // namespace

TEST(Rpc3Writer, SaturatesSamplesAndPadsTheLastFrame)
{
    Recording recording("RPCIII", "run.rsp", {{.name = "Engine.Speed", .unit = "rpm"}, {"level", real}, {"silent"}},
                        {{"default_value", 9.5}});
    ASSERT_TRUE(recording.start());
    const double levels[] = {12.7, not_a_number, -1e9, 1};
    for (int time = 500; time <= 10'000; time += 500) {
        // The index changes after 2500, 5000 and 7500 ms, so each level is sent five times.
        recording.send(1, time, levels[(time - 1) / 2500]);
        recording.send(0, time, time <= 5000 ? 40000 : -3);
    }
    ASSERT_TRUE(recording.stop());

    // The last sample, at 10000 ms, completes rows 5 to 9995, which is 1999 rows; 49 copies of the
    // last one fill two frames of 1024. Due rows take the new value: -3 arrives at 5500 and
    // already fills the rows from 5000 on, hence 999 and 1000 + 49. NaN and the silent channel get
    // the default, 9.5 cut to 9. The limits keep the true 40000.
    EXPECT_EQ(
        describe(recording,
                 "FRAMES DELTA_T NUM_HEADER_BLOCKS DESC.CHAN_1 UNITS.CHAN_1 LOWER_LIMIT.CHAN_1 UPPER_LIMIT.CHAN_1"),
        "2 5.000000000000e-003 10 Speed rpm -3.000000000000e+000 4.000000000000e+004\n"
        "[(32767, 999), (-3, 1049)]\n"
        "[(12, 499), (9, 500), (-32768, 500), (1, 549)]\n"
        "[(9, 2048)]\n");
}

TEST(Rpc3Writer, StatesTheIntervalAtWhichTheRowsCome)
{
    // The interval is rounded to whole milliseconds and is at least 1: 300 gives 3, 5000 gives 1.
    // A frequency of 0 falls back to time_interval. For 204.8 rows come every 5 ms, while the
    // header states 1 / 204.8.
    const struct {
        double frequency;
        int interval;
        const char* delta_t;
    } cases[] = {
        {50, 20, "2.000000000000e-002"},   {300, 3, "3.000000000000e-003"}, {5000, 1, "1.000000000000e-003"},
        {204.8, 5, "4.882812500000e-003"}, {0, 7, "7.000000000000e-003"},
    };
    for (const auto& c : cases) {
        Recording recording("RPCIII", "run.rsp", {},
                            {{"time_has_frequency", true}, {"time_frequency", c.frequency}, {"time_interval", 7}});
        ASSERT_TRUE(recording.start() && recording.stop());
        EXPECT_EQ(recording.writer->time_interval(), c.interval);
        EXPECT_TRUE(recording.read("run.rsp").contains(c.delta_t)) << c.delta_t;
    }
}

TEST(Rpc3Writer, WaitsForAllChannelsWhenAskedAndScalesByAKnownRange)
{
    Recording recording("RPCIII", "run.rsp", {{"a"}, {"late", real}}, {{"all_channels_must_be_valid", true}});
    // Must be set before the start. The bound is mapped to 32766 steps, which makes the scale 0.25
    // and stores -2.5 as -10.
    recording.writer->channel_at(1)->lower_bound = -32766 / 4.0;
    ASSERT_TRUE(recording.start());
    recording.send(0, 1000, 1);
    ASSERT_TRUE(recording.stop());
    EXPECT_EQ(describe(recording, "FRAMES UPPER_LIMIT.CHAN_1"), "0 0.000000000000e+000\n[]\n[]\n");

    ASSERT_TRUE(recording.start());
    recording.send(0, 1000, 1);
    recording.send(1, 1000, -2.5);
    // Rows from 1000 to 6115 ms are due, exactly 1024, so the frame needs no padding. The earlier
    // ones are left out because channel 1 had no value yet.
    recording.send(0, 1000 + 1024 * 5, 2);
    ASSERT_TRUE(recording.stop());
    EXPECT_EQ(describe(recording, "FRAMES SCALE.CHAN_2"), "1 2.500000000000e-001\n[(2, 1024)]\n[(-10, 1024)]\n");
}
