/*
 * Records into a .mat file and lets scipy read it back, so the expectations describe what another
 * program sees rather than the bytes. Samples go in through Recording, where a sample on channel 0
 * makes the row; the other channels are therefore sent first. The Python snippets `load` and
 * `print_channels` are put in front of what a test wants printed.
 */
#include "recording.h"

namespace {

// The filter drops the entries loadmat adds itself, which start with two underscores, and the
// file's own header structure. simplify_cells turns a column with one value into a plain number,
// which atleast_1d makes a list again.
const QString load = R"(
import numpy, scipy.io
file = scipy.io.loadmat('run.mat', uint16_codec='utf-16-le', simplify_cells=True)
channels = {name: value for name, value in file.items() if name != 'header' and not name.startswith('__')}
column = lambda values: numpy.atleast_1d(values).tolist()
)";

// Built from `load`, which must stay defined above it, as these globals are initialized in order.
// ascii() keeps the printed text free of encoding questions: the degree sign arrives as \xb0.
const QString print_channels = load + R"(
for name, c in channels.items():
    print(name, ascii(c['Channelname']), ascii(c['unit']), column(c['time']), column(c['signals']['values']), c['min'], c['max'])
)";

} // namespace

TEST(MatWriter, WritesMetadataAndADistinctVariableForEachChannel)
{
    // Without full_signal_names the part after the last separator names the variable, so two
    // channels end up as Speed and the second becomes Speed_2. "header" is taken by the file's own
    // structure and becomes header_2.
    Recording recording("MatlabL5/DAT", "run.mat",
                        {{"Engine.Speed"}, {"Wheel::Speed", real, "°C"}, {"header", real, "kΩ"}});
    ASSERT_TRUE(recording.start());
    for (int row = 1; row <= 3; ++row) {
        recording.send(1, 0, row * -0.5);
        recording.send(2, 0, 9.0);
        recording.send(0, row * 250, row == 2 ? 3000 : row);
    }
    ASSERT_TRUE(recording.stop());

    EXPECT_EQ(recording.inspect(print_channels + R"(
print([(key, value) for key, value in file['header'].items() if value != 'Not available'], len(file['header'])))"),
              "Speed 'Speed' 'None' [0.25, 0.5, 0.75] [1.0, 3000.0, 3.0] 1.0 3000.0\n"
              "Speed_2 'Speed' '\\xb0C' [0.25, 0.5, 0.75] [-0.5, -1.0, -1.5] -1.5 -0.5\n"
              "header_2 'header' 'k\\u03a9' [0.25, 0.5, 0.75] [9.0, 9.0, 9.0] 9.0 9.0\n"
              "[('version', 'Vision Matlab Structure 1.0'), ('startdate', '1.1.2013'), ('starttime', '12:13:01'), "
              "('user', {'name': 'User Name', 'value': 'Not available'}), ('comment', 'No comments'), "
              "('numchannels', 3.0), ('numdevices', 1.0), ('device', {'name': 'CAN Converter WMZ', "
              "'description': 'CAN Converter WMZ', 'comment': 'No comments', 'strategy': 'Not available', "
              "'calibration': 'Not available', 'serialnum': 'Not available'})] 18\n");
}

TEST(MatWriter, MakesValidUniqueNamesAndEmptyColumnsWithoutRows)
{
    std::vector<Column> columns = {{"Engine::Öl temp"}, {"4x4"}, {""}, {"_a"}};
    // Eleven equal names push the numbering to two digits, yet a variable name must not grow
    // beyond 32 characters. The full 40 characters survive in Channelname.
    columns.resize(columns.size() + 11, {QString(40, 'n')});
    Recording recording("MatlabL5/DAT", "run.mat", columns, {{"full_signal_names", true}});
    ASSERT_TRUE(recording.start() && recording.stop());

    EXPECT_EQ(recording.inspect(load + R"(
print(list(channels)[:4], [len(name) for name in channels][4:], len(channels['n' * 30]['Channelname']))
print({(c['time'].size, c['signals']['values'].size, c['min'], c['max']) for c in channels.values()}))"),
              "['Engine__l_temp', 'x4x4', 'x', 'x_a'] [30, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32] 40\n"
              "{(0, 0, 0.0, 0.0)}\n");
}

TEST(MatWriter, TreatsMissingSamplesByTheNanMode)
{
    // Channel b has samples at 2 and 4 s and none at 1, 3 and 5 s. Mode 0 leaves out the row
    // before the first sample and then repeats the last value, mode 1 writes NaN, and mode 2
    // writes nan_value, here 3.
    const struct {
        int mode;
        const char* line;
    } cases[] = {
        {0, "b 'b' 'None' [2.0, 3.0, 4.0, 5.0] [4.0, 4.0, 2.0, 2.0] 2.0 4.0\n"},
        {1, "b 'b' 'None' [1.0, 2.0, 3.0, 4.0, 5.0] [nan, 4.0, nan, 2.0, nan] 2.0 4.0\n"},
        {2, "b 'b' 'None' [1.0, 2.0, 3.0, 4.0, 5.0] [3.0, 4.0, 3.0, 2.0, 3.0] 2.0 4.0\n"},
    };
    for (const auto& c : cases) {
        Recording recording("MatlabL5/DAT", "run.mat", {{"a"}, {"b", real}},
                            {{"nan_mode", c.mode}, {"nan_value", 3.0}});
        ASSERT_TRUE(recording.start());
        recording.send(0, 1000, 0);
        for (int time = 2000; const double value : {4.0, not_a_number, 2.0}) {
            recording.send(1, time, value);
            recording.send(0, time, 0);
            time += 1000;
        }
        recording.send(0, 5000, 0);
        ASSERT_TRUE(recording.stop());
        // The line of channel a comes first and is not compared.
        EXPECT_THAT(recording.inspect(print_channels).toStdString(), testing::EndsWith(c.line));
    }
}

TEST(MatWriter, KeepsEveryRowOfALongRecording)
{
    Recording recording("MatlabL5/DAT", "run.mat", {{"a"}, {"b"}});
    ASSERT_TRUE(recording.start());
    for (int row = 1; row <= 50'000; ++row) {
        recording.send(1, row, -row);
        recording.send(0, row, row);
    }
    ASSERT_TRUE(recording.stop());
    EXPECT_EQ(recording.inspect(load + R"(
rows = numpy.arange(1, 50001)
print(all(file['a']['signals']['values'] == rows), all(file['b']['signals']['values'] == -rows), numpy.allclose(file['b']['time'], rows / 1000)))"),
              "True True True\n");
}
