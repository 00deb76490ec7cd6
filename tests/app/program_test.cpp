/*
 * Starts the program as a process of its own in a temporary directory and judges it from outside:
 * by its exit code, its standard error, the settings it leaves and the files it writes. A test
 * writes a configuration and then either lets a script end the run through sysExitProgram, or
 * waits for signs of progress and ends the process itself. Logs are read back with the project's
 * reader and some also with Python libraries, so that a mistake shared by writer and reader would
 * still show. Measured values come back as columns of a CSV file.
 */
#include "base/settings.h"
#include "core/application/service.h"
#include "logging/frames/log_facilities.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/log_file.h"
#include "support/environment.h"
#include "support/example.h"
#include "support/fake_commands.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/programs.h"

#include <QElapsedTimer>
#include <QProcess>

#include <cmath>
#include <map>
#include <ranges>

using test_support::wait_until;
using testing::HasSubstr;

namespace {

struct ReadLog {
    std::vector<CanFrame> frames;
    // The result that ended the reading: EndOfFile after a log read to its end, otherwise the
    // error of open() or of the frame that failed.
    LogFileError end;
};

/// The frames that the program's own reader takes from a log, up to its end or its first error.
ReadLog read_log(const QString& path)
{
    // The facilities must be registered before the lookup by suffix, whose result is dereferenced
    // at once; so the path needs the suffix of a registered format.
    register_log_facilities();
    const auto reader = LogFacility::create_by_name(LogFacility::find_by_extension(QFileInfo(path).suffix())->name);
    reader->set_settings({.filename = path, .write_mode = LogWriteMode::read});
    ReadLog log{.end = reader->open()};
    // A failed open() skips the loop and stays in log.end. The read stores its result before the
    // body runs, so the frame of a failed read is never added.
    for (CanFrame frame;
         log.end == LogFileError::Success && (log.end = reader->read_frame(frame)) == LogFileError::Success;)
        log.frames.push_back(frame);
    return log;
}

// Each test gets a fresh directory, which serves as the working directory of the program or holds
// it, so relative names in arguments resolve there.
class Program : public testing::Test {
protected:
    void write_configuration(const QByteArray& script) const
    {
        // The configuration names the script without a folder, though some tests start the program
        // from the parent directory. Both files must stay side by side.
        directory.write("project/script.sig", script);
        directory.write("project/myconfig.zel", "[defaults]\n[System]\nactive=true\nscript_file=\"script.sig\"\n");
    }

    /// The arguments of "env" that start the program without a display or a question.
    static QStringList unattended(const QStringList& arguments)
    {
        // The order matters to "env": assignments first, then the program, then its arguments. A
        // test may therefore put further assignments in front of this list, but not behind it. The
        // logging rule brings the messages to standard error, where the tests look for them.
        return QStringList{"QT_QPA_PLATFORM=offscreen",
                           "QT_LOGGING_RULES=zel.messages=true",
                           test_support::beside_programs("zel"),
                           "-nodisclaimer",
                           "-nosplash",
                           "-nort"} +
               arguments;
    }

    test_support::ProgramResult run(const QStringList& arguments, const QString& from) const
    {
        return test_support::run_program("env", unattended(arguments), directory.filePath(from));
    }

    const test_support::TempDir directory;
};

TEST_F(Program, StartsAfterTheDelayEndsWithTheScriptsCodeAndReopensTheFile)
{
    // The exit code 7 is one that neither success nor a common failure gives, so it shows that the
    // script ran.
    write_configuration("on start { sysExitProgram(7); }");
    QElapsedTimer clock;
    clock.start();
    const auto delayed = run({"myconfig", "-startdelayed", "5"}, "project");
    EXPECT_EQ(delayed.exit_code, 7);
    // The clock also counts the start of the process, so this is a lower bound alone; a program
    // that ignored the delay would end well before it.
    EXPECT_GE(clock.elapsed(), 5000);
    EXPECT_THAT(delayed.errors.toStdString(), HasSubstr("Starting measurement in 5 seconds ...."));

    // The second run gets no file name and starts in another folder, so it can reach the script's
    // code 7 again only through the path remembered here.
    EXPECT_EQ(ZelSettings().read_string("ConfigLRU/a"), directory.filePath("project/myconfig.zel"));
    EXPECT_EQ(run({"-start"}, ".").exit_code, 7);
}

TEST_F(Program, TheExamplesVehicleDrivesOff)
{
    // The script ends the run with 0 once a Chassis frame reports more than 20 and a Driver frame
    // has come before it, so the log is sure to cover both.
    directory.write("end.sig", R"(
        variables { int drivers; }
        on message Driver { drivers++; }
        on message Chassis { if (this.Speed.Phys > 20 && drivers > 0) sysExitProgram(0); })");
    const QByteArray observer = "[CAN-RX]\nactive=true\nchannel=\"Virtual #1 (Channel 2)\"\n"
                                "candb_file=vehicle.dbc\nscript_file=end.sig\n";
    directory.write("test.zel", test_support::copy_example(directory) + observer + test_support::logging_trace("CAN2"));
    const auto result = run({"test.zel", "-start"}, ".");
    ASSERT_EQ(result.exit_code, 0) << result.errors.constData();
    EXPECT_THAT(result.errors.toStdString(), testing::Not(HasSubstr("Error")));

    // The script prints the sorted names of the messages seen, then three truths about the speeds
    // in the log: they never fall, begin below 1 and end above 20. One comparison with the
    // expected line thus checks the set of messages and the course of the drive.
    EXPECT_EQ(test_support::run_python(R"(
import can, canmatrix.formats, os, sys
os.chdir(sys.argv[1])
database = canmatrix.formats.loadp_flat("vehicle.dbc")
seen = {}
for frame in can.ASCReader("frames.asc"):
    message = database.frame_by_id(canmatrix.ArbitrationId(frame.arbitration_id, frame.is_extended_id))
    # The XCP frames, whose lengths vary, carry no signals of the database.
    seen.setdefault(message.name, []).append(message.decode(frame.data) if message.signals else {})
speeds = [signals["Speed"].phys_value for signals in seen["Chassis"]]
print(*sorted(seen), speeds == sorted(speeds), speeds[0] < 1, speeds[-1] > 20)
)",
                                       {directory.path()}),
              "Chassis Coolant Driver Engine XcpCommand XcpResponse True True True\n");
}

/// The columns of a measurement file in CSV, by the names in its header ("Rpm [rpm]" is "Rpm"); each row holds the
/// values that came in its time slot, NaN where none did.
std::map<QString, std::vector<double>> read_csv_columns(const QByteArray& text)
{
    // Taking the header off first leaves the data rows in lines. The text after the last line
    // break yields an empty line, which the inner loop's condition passes over.
    QList<QByteArray> lines = text.split('\n');
    std::vector<QString> names;
    for (const QByteArray& heading : lines.takeFirst().split(';'))
        names.push_back(QString::fromUtf8(heading).section(" [", 0, 0));
    std::map<QString, std::vector<double>> columns;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(';');
        // Column 0 is the time and is left out. Every row that isn't empty adds one entry to each
        // other column, so the same index means the same time slot in all of them.
        for (std::size_t column = 1; column < names.size() && line.size() > 0; ++column) {
            bool number = false;
            // A field that is missing at the end of a short row leaves number false, as an empty
            // one does, and both become NaN rather than 0.
            const double value = column < std::size_t(fields.size()) ? fields[column].trimmed().toDouble(&number) : 0;
            columns[names[column]].push_back(number ? value : std::nan(""));
        }
    }
    return columns;
}

/// Each value carried on over the rows that have none, from the first that came.
std::vector<double> carried_forward(std::vector<double> values)
{
    // Row 0 has no predecessor, and NaN before the first value stays: NaN, 800, NaN, 1500 becomes
    // NaN, 800, 800, 1500.
    for (std::size_t row = 1; row < values.size(); ++row) {
        if (std::isnan(values[row]))
            values[row] = values[row - 1];
    }
    return values;
}

// Takes a copy, since it drops and reorders values. For an even count it gives the upper of the
// two middle values: of 1, 2, 3, 4 it is index 2, so 3.
double median(std::vector<double> values)
{
    // NaN compares false with everything, which breaks the ordering that nth_element requires, so
    // it has to go first.
    std::erase_if(values, [](double value) { return std::isnan(value); });
    if (values.empty())
        return std::nan("");
    std::ranges::nth_element(values, values.begin() + values.size() / 2);
    return values[values.size() / 2];
}

TEST_F(Program, TheExamplesEngineAnswersOverXcpAndRunsAtTheIdleSpeedThatATuneWrites)
{
    // Three seconds in, the diagnostics interface's own script tunes the idle speed from 800 to 1500 rpm.
    directory.write("tune.sig", R"(
        variables { msTimer tune; msTimer end; }
        on start { setTimer(tune, 3000); setTimer(end, 6000); }
        on timer tune { if (target_write_word(0x1080, 1500) != 0) printf("Error: tuning failed\n"); }
        on timer end { sysExitProgram(0); })");
    QByteArray configuration = test_support::copy_example(directory);
    // Without this section the replacement below would change nothing, and the run would have
    // neither the tuning nor the timer that ends it.
    ASSERT_TRUE(configuration.contains("[Diag]\n"));
    configuration.replace("[Diag]\n", "[Diag]\nscript_file=\"tune.sig\"\n");
    configuration += "[Scope]\nfiles=( {destination_file}\"values.csv\" {output_format}\"CSV\" )\nsignals=(";
    for (const char* name : {"engine_speed", "vehicle_speed", "gear", "idle_speed", "coolant_temp"})
        configuration += QByteArray(" ( {sif}\"Diag1\" {name}\"") + name + "\" )";
    configuration += " ( {sif}\"CAN2\" {name}\"vehicle.Engine.Rpm\" ) )\n";
    directory.write("test.zel", configuration);

    const auto result = run({"test.zel", "-start"}, ".");
    ASSERT_EQ(result.exit_code, 0) << result.errors.constData();
    EXPECT_THAT(result.errors.toStdString(), testing::Not(HasSubstr("Error")));
    // 1500 is 0x05dc, sent as two data bytes with the high one first: 5 * 256 + 220.
    EXPECT_THAT(result.errors.toStdString(), HasSubstr("XCP: DOWNLOAD / f0 02 05 dc  -> Success"));

    auto columns = read_csv_columns(directory.read("values.csv"));
    // operator[] makes an empty column for a name that the file lacks, so a missing signal fails
    // here by its size. If engine_speed itself is missing, the check on the number of rows below
    // catches it.
    for (const char* name : {"engine_speed", "vehicle_speed", "gear", "idle_speed", "coolant_temp", "Rpm"})
        ASSERT_EQ(columns[name].size(), columns["engine_speed"].size()) << name;
    const std::size_t rows = columns["engine_speed"].size();
    ASSERT_GT(rows, 400u); // some 10 ms slots of the 6 s

    // The engine speed that the ECU measures is the one that the vehicle sends on the bus.
    const auto& rpm = columns["engine_speed"];
    const auto& bus_rpm = columns["Rpm"];
    std::size_t compared = 0;
    std::size_t equal = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        // Raw columns are compared, not carried ones, so a row counts when both values arrived in
        // its slot.
        if (!std::isnan(rpm[row]) && !std::isnan(bus_rpm[row])) {
            ++compared;
            equal += std::abs(rpm[row] - bus_rpm[row]) <= 0.5;
        }
    }
    // With nothing compared, the next check would read 0 >= 0 and pass. With 201 rows compared, it
    // asks for 201 * 9 / 10 = 180 equal ones.
    EXPECT_GT(compared, 200u);
    EXPECT_GE(equal, compared * 9 / 10);

    // Its engine speed is the idle speed plus what the vehicle's speed and gear add, before and after the tune.
    const auto idle = carried_forward(columns["idle_speed"]);
    const auto speed = carried_forward(columns["vehicle_speed"]);
    const auto gear = carried_forward(columns["gear"]);
    const auto first_idle = std::ranges::find_if(idle, [](double value) { return !std::isnan(value); });
    const auto tuned = std::ranges::find(idle, 1500);
    // This also covers first_idle: a value of 1500 in the column means that some value there is
    // not NaN, so both iterators can be dereferenced.
    ASSERT_NE(tuned, idle.end());
    EXPECT_EQ(*first_idle, 800);
    EXPECT_TRUE(std::all_of(tuned, idle.end(), [](double value) { return value == 1500; }));
    std::vector<double> idle_before;
    std::vector<double> idle_after;
    for (std::size_t row = 0; row < rows; ++row) {
        // The negated comparison rejects a NaN gear as well as gear 0, by which the next step
        // would divide.
        if (std::isnan(rpm[row]) || std::isnan(idle[row]) || !(gear[row] >= 1))
            continue;
        // At speed 40 in gear 2 the drive adds 40 * 150 / 2 = 3000, so 3800 rpm leaves an idle
        // speed of 800.
        const double engine_idle = rpm[row] - speed[row] * 150 / gear[row];
        (idle[row] == 800 ? idle_before : idle_after).push_back(engine_idle);
    }
    // The carried speed and gear may be older than the engine speed of the same row, so single
    // rows can be off; the median passes over them. An empty group gives NaN, which fails the
    // comparison.
    EXPECT_NEAR(median(idle_before), 800, 40);
    EXPECT_NEAR(median(idle_after), 1500, 40);

    const auto coolant = carried_forward(columns["coolant_temp"]);
    const auto first_coolant = std::ranges::find_if(coolant, [](double value) { return !std::isnan(value); });
    ASSERT_NE(first_coolant, coolant.end());
    EXPECT_GE(*first_coolant, 20);
    EXPECT_LT(coolant.back(), 100);
    // A temperature that stood still would equal its median, so this asks for a rise over the run.
    EXPECT_GT(coolant.back(), median(coolant));
}

TEST_F(Program, KilledWhileMeasuringItLeavesTheConfigurationAndTheTextLogsWholeUpToTheLastFlush)
{
    const QStringList logs{"frames.asc", "frames.txt"};
    const QByteArray configuration = test_support::copy_example(directory) + test_support::logging_trace("CAN2") +
                                     test_support::logging_trace("CAN2", "ASCII", "frames.txt");
    directory.write("test.zel", configuration);
    const QDir folder(directory.path());
    constexpr auto every_file = QDir::Files | QDir::Hidden | QDir::System;
    // The listing is taken before the start, so it holds what the test wrote. With the two logs
    // added it is all that may lie there after the kill; a leftover temporary file would show.
    QStringList files = folder.entryList(every_file) + logs;
    files.sort();

    QProcess zel;
    zel.setWorkingDirectory(directory.path());
    zel.start("env", unattended({"test.zel", "-start"}));
    const auto lines_in = [&](const QString& name) {
        QFile log(directory.filePath(name));
        // A log that does not exist yet counts as 0 lines, so the wait below can begin before the
        // program creates it.
        return log.open(QFile::ReadOnly) ? log.readAll().count('\n') : 0;
    };
    // Some seconds into the measurement, so that the kill falls between two flushes.
    ASSERT_TRUE(
        wait_until([&] { return std::ranges::all_of(logs, [&](const QString& log) { return lines_in(log) > 300; }); }));
    // A program that had ended by itself would have closed its logs, and the test would say
    // nothing about a kill.
    ASSERT_EQ(zel.state(), QProcess::Running);
    // On Unix this sends SIGKILL, which a process cannot handle, so nothing gets flushed or closed
    // on the way out.
    zel.kill();
    ASSERT_TRUE(zel.waitForFinished());

    EXPECT_EQ(directory.read("test.zel"), configuration);
    EXPECT_EQ(folder.entryList(every_file), files);

    std::vector<std::vector<CanFrame>> logged;
    for (const QString& name : logs) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray log = directory.read(name);
        // Cuts after the last line break; with none, lastIndexOf gives -1 and the copy is empty.
        // The copy keeps the suffix, by which read_log chooses the format, and is written after
        // the folder was compared, so it does not disturb that check.
        const ReadLog whole_lines =
            read_log(directory.write("whole." + QFileInfo(name).suffix(), log.left(log.lastIndexOf('\n') + 1)));
        EXPECT_EQ(whole_lines.end, LogFileError::EndOfFile);
        EXPECT_GT(whole_lines.frames.size(), 250u);
        // A line that the kill cut must not come back as a frame.
        EXPECT_EQ(read_log(directory.filePath(name)).frames, whole_lines.frames);
        logged.push_back(whole_lines.frames);
    }
    EXPECT_EQ(test_support::run_python(R"(
import can, sys
print(sum(1 for frame in can.ASCReader(sys.argv[1])))
)",
                                       {directory.filePath("whole.asc")}),
              QByteArray::number(qulonglong(logged[0].size())) + '\n');

    // Both logs hold the same frames, up to the later of their last flushes.
    const auto same_message = [](const CanFrame& one, const CanFrame& other) {
        // The two formats are compared by identifier and data alone; times and other fields are
        // left out.
        return one.id == other.id && std::ranges::equal(one.payload(), other.payload());
    };
    // minmax returns references into logged, which outlives them. Logs of equal length come back
    // as first and second.
    const auto [shorter, longer] =
        std::minmax(logged[0], logged[1], [](const auto& one, const auto& other) { return one.size() < other.size(); });
    EXPECT_TRUE(std::ranges::equal(shorter, longer | std::views::take(shorter.size()), same_message));
}

TEST_F(Program, ATerminationRequestStopsTheMeasurementAndClosesItsFilesBeforeTheProgramEnds)
{
    // A capture from the test pattern beside a log of the example's frames.
    const QByteArray capture = "[SimRec]\nactive=true\nindex=1\nname=\"Camera\"\nvideo_mode=2\n"
                               "video_file=\"capture.avi\"\ncompressor=\"mjpeg\"\ncapture_device=\"Test Pattern\"\n";
    directory.write("test.zel", test_support::copy_example(directory) + test_support::logging_trace("CAN2") + capture);
    const QByteArray configuration = directory.read("test.zel");

    QProcess zel;
    zel.setWorkingDirectory(directory.path());
    // "env" replaces itself with the program it starts, so the signal from terminate() reaches the
    // program and not a wrapper around it.
    zel.start("env", QStringList{"ZEL_VIDEO_TEST_SOURCE=1"} + unattended({"test.zel", "-start", "-noreopen"}));
    const auto size_of = [&](const QString& name) { return QFileInfo(directory.filePath(name)).size(); };
    // Both files must have content on disk before the request, otherwise there would be little to
    // finish properly.
    ASSERT_TRUE(wait_until([&] { return size_of("capture.avi") > 200'000 && size_of("frames.asc") > 10'000; }));
    ASSERT_EQ(zel.state(), QProcess::Running);
    QElapsedTimer clock;
    clock.start();
    zel.terminate();
    ASSERT_TRUE(zel.waitForFinished(10'000));
    EXPECT_LT(clock.elapsed(), 5000);
    // A process that died from the signal would count as CrashExit, so a normal exit shows that
    // the program handled the request itself.
    EXPECT_EQ(zel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zel.exitCode(), 0);
    EXPECT_THAT(zel.readAllStandardError().toStdString(), HasSubstr("measurement stopped."));
    EXPECT_EQ(directory.read("test.zel"), configuration);

    // The trailer holds the number of frames, which a cut file leaves open, and the index, which leads to each.
    const auto probed = test_support::run_program("ffprobe", {"-v", "error", "-count_packets", "-show_entries",
                                                              "stream=codec_name,nb_frames,nb_read_packets", "-of",
                                                              "csv=p=0", directory.filePath("capture.avi")});
    const QList<QByteArray> fields = probed.output.trimmed().split(',');
    ASSERT_EQ(fields.size(), 3) << probed.output.constData() << probed.errors.constData();
    EXPECT_EQ(fields[0], "mjpeg");
    EXPECT_GT(fields[1].toInt(), 10);
    // The first number is what the file states, the second what ffprobe counted by reading the
    // packets.
    EXPECT_EQ(fields[1], fields[2]);
    EXPECT_TRUE(directory.read("capture.avi").contains("idx1"));

    const QByteArray log = directory.read("frames.asc");
    EXPECT_TRUE(log.endsWith("End Triggerblock\n") || log.endsWith("End Triggerblock\r\n"))
        << log.right(200).constData();
    const ReadLog frames = read_log(directory.filePath("frames.asc"));
    EXPECT_EQ(frames.end, LogFileError::EndOfFile);
    EXPECT_GT(frames.frames.size(), 100u);
}

TEST_F(Program, KeepsTheDecimalPointUnderAnyLocale)
{
    // Stands before the start and lives to the end of the test, so it spans the whole run of the
    // program.
    const test_support::CommaLocale locale;
    write_configuration(R"(on start { printf("value %f\n", 1.5); sysExitProgram(0); })");
    const auto result = run({"project/myconfig.zel", "-start"}, ".");
    EXPECT_EQ(result.exit_code, 0) << result.errors.constData();
    EXPECT_THAT(result.errors.toStdString(), HasSubstr("value 1.5"));
}

TEST_F(Program, TheServiceMeasuresObeysItsControlsAndLeavesTheRecentFilesAlone)
{
    // Each stop of the measurement prints one line, which lets the test count the stops at the
    // end.
    write_configuration(R"(stop { printf("stop hook\n"); })");
    const QString file = directory.filePath("project/myconfig.zel");
    const test_support::FakeCommands commands;
    const ZelService service;
    ASSERT_TRUE(service.install(file));
    const auto is_marked_as_running = [] {
        // With -n, flock fails at once if another process holds the lock, so a code other than 0
        // means that the program holds its mark. Otherwise flock runs "true", returns 0 and lets
        // go again.
        const QString mark = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/ZEL_APP_RUNNING";
        return test_support::run_program("flock", {"-n", mark, "true"}).exit_code != 0;
    };

    QProcess process;
    // Does without unattended(): the service has to start with neither a display nor a platform
    // chosen for it, and without the options that suppress the disclaimer and the splash screen.
    process.start("env", {"-u", "QT_QPA_PLATFORM", "-u", "DISPLAY", "QT_LOGGING_RULES=zel.messages=true",
                          test_support::beside_programs("zel"), "-service", file, "-nort"});
    ASSERT_TRUE(wait_until([&] { return service.is_running(); }));
    EXPECT_TRUE(is_marked_as_running());
    service.send_pause();
    // The controls take effect some time after they are sent, so each one waits for the state that
    // the one before it brings about.
    ASSERT_TRUE(wait_until([&] { return !service.is_running(); }));
    service.send_resume();
    ASSERT_TRUE(wait_until([&] { return service.is_running(); }));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished());

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // One stop comes from the pause and one from the termination, which arrives while the resumed
    // measurement runs.
    EXPECT_EQ(process.readAllStandardError().count("stop hook"), 2);
    EXPECT_FALSE(is_marked_as_running());
    EXPECT_NE(ZelSettings().read_string("ConfigLRU/a"), file);
    service.uninstall();
}

} // namespace
