/*
 * Records signals in the DIAdem format, which makes two files: a text header that describes the
 * channels, and a .d01 file with their values as doubles. One test compares the header's text;
 * others have a Python script read the values back by way of the header, so that both files must
 * agree. Rows come at a fixed interval by default; with time_implicit off, they come with the
 * first signal's values and their times are stored as a column.
 */
#include "recording.h"

#include <QRegularExpression>

namespace {

// Each channel block becomes a dictionary from key to text. Only blocks with key 221, the column
// number counted from 1, have values in the data file; an implicit time channel has none. The file
// holds row after row, so the reshaping needs the row count (220) and the number of stored
// channels. The header's name is fixed: the tests that use this must record to run.dat.
const QString read_columns = R"(
import numpy
blocks = [dict(line.split(',', 1) for line in block.split('#END')[0].split('\n') if line)
          for block in open('run.dat', encoding='latin-1').read().split('#BEGINCHANNELHEADER')[1:]]
stored = [block for block in blocks if '221' in block]
rows = numpy.fromfile(stored[0]['211'], '<f8').reshape(int(stored[0]['220']), len(stored))
column = {block['200']: rows[:, int(block['221']) - 1].tolist() for block in stored}
)";

} // namespace

TEST(DatWriter, DescribesItsColumnsInTheHeader)
{
    Recording recording("DIAdem/DAT", "run", {{"Engine.Speed", real, "°C"}},
                        {{"time_start", 1500}, {"novalue_use_diadem_default", false}, {"novalue_value", -1.0}});
    ASSERT_TRUE(recording.start());
    recording.send(0, 25, 1.5);
    ASSERT_TRUE(recording.stop());

    EXPECT_EQ(recording.files().join(' '), "run run.d01");
    const QRegularExpression clock(R"(104,\d\d\.\d\d\.\d{4}\r\n105,\d\d:\d\d:\d\d)");
    // The date and time differ from run to run, so they are checked for their shape alone.
    EXPECT_EQ(QString::fromLatin1(recording.read("run")).replace(clock, "CLOCK").replace("\r\n", "|"),
              "DIAEXTENDED  {@:ENGLISH||#BEGINGLOBALHEADER|  1,WINDOWS|  2,{@R:800 {@V:8.00.981 {@F:4.00|101,---|106,|"
              "102,|103,---|CLOCK|110,#dd.mm.yyyy hh:nn:ss|111, -1.000000|112,High -> Low|#ENDGLOBALHEADER||"
              "#BEGINCHANNELHEADER|200,Zeit(Def_Takt)|201,Fixed timing interval|202,s|210,IMPLICIT|220,2|240,1.500000|"
              "241,0.010000|253,increasing|260,Numeric|#ENDCHANNELHEADER||"
              "#BEGINCHANNELHEADER|200,Speed|201,Engine.Speed|202,°C|210,EXPLICIT|211,run.d01|213,BLOCK|214,REAL64|"
              "220,2|221,1|240,0.000000|241,1.000000|255,1|260,Numeric|261,1|262,0|#ENDCHANNELHEADER||");
}

TEST(DatWriter, KeepsItsIntervalBehindASlowFirstSignal)
{
    Recording recording("DIAdem/DAT", "run.dat", {{"slow"}, {"silent"}});
    ASSERT_TRUE(recording.start());
    // The first signal sends 20 values, yet the file has 999 rows, 10 ms apart.
    for (int time = 500; time <= 10'000; time += 500)
        recording.send(0, time, time <= 5000 ? 40000 : -3);
    ASSERT_TRUE(recording.stop());
    EXPECT_EQ(recording.inspect(read_columns + "print(len(rows), sorted(set(column['slow'])), set(column['silent']))"),
              "999 [-3.0, 40000.0] {9.9e+34}\n");
}

TEST(DatWriter, RepeatsAValueAsLongAsTheNoValueRuleSays)
{
    // The value 5 arrives before row 2 and 6 before row 7. Mode 0 repeats 5 up to row 6, mode 1 up
    // to row 3, and mode 2 up to row 5, which is three repeats as novalue_samples says. The other
    // cells hold the no-value, here 0, as does row 1 before any value came.
    const struct {
        int mode;
        const char* cells;
    } cases[] = {
        {0, "[0.0, 5.0, 5.0, 5.0, 5.0, 5.0, 6.0, 6.0]\n"},
        {1, "[0.0, 5.0, 5.0, 0.0, 0.0, 0.0, 6.0, 6.0]\n"},
        {2, "[0.0, 5.0, 5.0, 5.0, 5.0, 0.0, 6.0, 6.0]\n"},
    };
    for (const auto& c : cases) {
        Recording recording("DIAdem/DAT", "run.dat", {{"clock"}, {"rare"}},
                            {{"time_implicit", false},
                             {"novalue_use_diadem_default", false},
                             {"novalue_mode", c.mode},
                             {"novalue_samples", 3}});
        ASSERT_TRUE(recording.start());
        for (int row = 1; row <= 8; ++row) {
            if (row == 2 || row == 7)
                recording.send(1, 0, row == 2 ? 5 : 6);
            // Row 3 comes at 1500 ms with the value 3, so the time column must read 1.5, half the
            // clock's value.
            recording.send(0, row * 500, row);
        }
        ASSERT_TRUE(recording.stop());
        EXPECT_EQ(recording.inspect(read_columns +
                                    "assert column['Zeit(Def_Takt)'] == [row / 2 for row in column['clock']]\n"
                                    "print(column['rare'])"),
                  c.cells);
    }
}

TEST(DatWriter, NeedsADataFileOfItsOwn)
{
    Recording recording("DIAdem/DAT", "run.dat", {{"a"}});
    QDir().mkdir(recording.path("run.d01"));
    EXPECT_EQ(recording.writer->open(), OutputResult::cannot_open);
    // The data file takes the header's name with the extension d01, so here both would be the same
    // file.
    recording.writer->set_file_name(recording.path("other.d01"));
    EXPECT_EQ(recording.writer->open(), OutputResult::cannot_open);
}
