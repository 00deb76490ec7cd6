/*
 * Drives the interface that replays data files, plays and records video and runs a script's hook
 * for each data line. A test writes its files to a temporary folder, configures the interface,
 * compiles a script if it needs one, and starts a measurement; results come back through signal
 * consumers, lines printed by the script, the host's log and the frame in a video output. Replay,
 * script and video go on beside the test's own thread, so it waits for a condition before it
 * checks. Some tests hold the script's mutex to make the hook fall behind, or move the timer wheel
 * by hand.
 */
#include "config/config.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_list.h"
#include "simrec/simrec_if.h"
#include "simrec/video/test_videos.h"
#include "simrec/video/video_engine.h"
#include "simrec/video/video_output.h"
#include "simrec/video/video_sources.h"
#include "support/gui.h"
#include "support/script_test.h"

#include <sys/stat.h>

#include <cmath>
#include <limits>

using test_support::RecordingConsumer;
using test_support::wait_until;
using StartResult = ZelMeasurement::StartResult;

namespace {

// The members are built in order of declaration and destroyed in reverse, so the measurement ends
// before the interface, and both before the host in the base class.
class SimRec : public test_support::ScriptTest {
protected:
    SimRec() { simrec.set_active(true); }

    /// A configured interface, as a configuration file would give it.
    void configure(const ZelSimRecIf::Settings& settings)
    {
        // Works on a copy, so tests name only the settings they are about and the interface is
        // switched on in any case.
        ZelSimRecIf::Settings active = settings;
        active.active = true;
        simrec.apply_settings(active);
    }

    /// What the script printed: the lines that begin with a digit or a minus.
    std::vector<std::string> script_lines() const
    {
        // Separates script output from the other lines by their first character. A test script
        // therefore has to begin its lines with a number, or they are not counted here.
        auto lines = printed(simrec);
        std::erase_if(lines,
                      [](const std::string& line) { return !std::isdigit(line.front()) && line.front() != '-'; });
        return lines;
    }

    /// The replay of a grey video, attached to a window that shows its first frame.
    void replay_grey_video_in(QObject& window, ZelVideoOutput& output)
    {
        // A frame's grey level tells its number. Waiting for frame 0 gives callers a known place
        // to step or seek from.
        configure({.video_mode = ZelSimRecIf::VideoMode::replay,
                   .video_file = test_videos::make_grey_video(folder, "grey.avi", "mpeg4")});
        simrec.register_video_window(&window, &output);
        ASSERT_TRUE(wait_until([&] { return test_videos::grey_frame(output.frame()) == 0; }));
    }

    /// A data file "drive.csv" of one column "n" that counts from 1, configured with a script whose hook prints it.
    QString configure_counting_lines(int count)
    {
        // A count of 3 gives "n\n1\n2\n3\n". There is no time column, so the lines follow at a
        // fixed pace of 10 ms.
        QByteArray data = "n\n";
        for (int line = 1; line <= count; ++line)
            data += QByteArray::number(line) + '\n';
        const QString file = folder.write("drive.csv", data);
        configure({.data_file = file});
        // n is an int, so the value from the record is converted before `%d` prints it. The file
        // name is returned for tests that look for it in a message.
        EXPECT_EQ(compile(simrec, "variables { int n; } on DataRecord { n = this.n; printf(\"%d\\n\", n); }"), 0)
            << host.log().toStdString();
        return file;
    }

    std::vector<double> values(const RecordingConsumer& consumer) const
    {
        std::vector<double> numbers;
        for (const ZelSignalValue& value : consumer.values())
            numbers.push_back(value.to_double());
        return numbers;
    }

    ZelSimRecIf simrec{&host, &host.notification};
    ZelMeasurement measurement{host};
};

// Checks one replay from three sides: the values the script sees, those the consumers get, and
// their times, with a pause in the middle.
TEST_F(SimRec, ReplaysEveryLineToConsumersAndTheHookUnderACommaLocale)
{
    const test_support::CommaLocale locale;
    QByteArray data = "time;speed [km/h];temp\r\n";
    for (int line = 0; line < 200; ++line)
        data += QString("%1;%2;-%3.5\r\n").arg(line * 0.01, 0, 'f', 2).arg(line).arg(line).toLatin1().replace(',', '.');
    configure({.data_file = folder.write("drive.csv", data)});
    ASSERT_EQ(compile(simrec, R"(
        variables { msTimer resume; int lines = 0; int temp; int speed; }
        on DataRecord {
            lines = lines + 1;
            temp = this.temp * -10;
            speed = this.speed;
            printf("%d %d %d\n", lines, speed, temp);
            if (lines == 50) { dataPause(); setTimer(resume, 500); }
        }
        on timer resume { printf("%d resumed\n", dataResume()); }
    )"),
              0)
        << host.log().toStdString();
    // The unit in brackets is not part of the signal's name: "speed [km/h]" is found as
    // replay.speed.
    ASSERT_EQ(simrec.columns().size(), 3u);
    RecordingConsumer speed(simrec.signal_list().find("replay.speed"));
    RecordingConsumer temp(simrec.signal_list().find("replay.temp"));
    for (auto* consumer : {&speed, &temp})
        ASSERT_EQ(simrec.register_signal_consumer(consumer), 0);

    ASSERT_EQ(measurement.start(), StartResult::started);
    // 200 records and the one line of the timer make 201.
    ASSERT_TRUE(wait_until([&] { return script_lines().size() >= 201; })) << script_lines().size();
    // Read before the stop, while the wheel's time still belongs to this measurement.
    const uint32_t elapsed = measurement.timer_wheel().current_time();
    measurement.stop();

    std::vector<std::string> expected;
    for (int line = 0; line < 200; ++line) {
        expected.push_back(std::to_string(line + 1) + ' ' + std::to_string(line) + ' ' + std::to_string(line * 10 + 5));
        // The pause is asked for in the 50th record, whose index is 49. No further record may come
        // before the timer resumes the replay, so its line stands directly behind.
        if (line == 49)
            expected.push_back("-1 resumed");
    }
    EXPECT_EQ(script_lines(), expected);
    ASSERT_EQ(speed.values().size(), 200u);
    for (int line = 0; line < 200; ++line) {
        EXPECT_EQ(speed.values()[line].to_double(), line);
        EXPECT_EQ(temp.values()[line].to_double(), -line - 0.5);
        // The time of a value comes from its line in the file. The pause delays the delivery but
        // does not shift it.
        EXPECT_EQ(speed.values()[line].time.to_milliseconds(), line * 10);
    }
    // The last line is due at 1.99 s, and the pause adds its 500 ms, so the wheel must have
    // reached 2490 at least.
    EXPECT_GE(elapsed, 199 * 10 + 500u);
    EXPECT_TRUE(host.logged("Reading signals (time;speed [km/h];temp)."));

    // The next measurement begins again at the first line.
    host.clear_log();
    RecordingConsumer again(simrec.signal_list().find("replay.speed"));
    ASSERT_EQ(simrec.register_signal_consumer(&again), 0);
    ASSERT_EQ(measurement.start(), StartResult::started);
    ASSERT_TRUE(wait_until([&] { return !again.values().empty(); }));
    measurement.stop();
    EXPECT_EQ(again.values().front().to_double(), 0.0);
    // The first record has the number 1 again, so the script's variables were also set back to
    // their initial values.
    EXPECT_EQ(script_lines().front(), "1 0 5");
}

TEST_F(SimRec, ReadsSignedNumbersAndKeepsEveryColumnInItsPlace)
{
    const QByteArray wide(100'000, ' ');
    // The third column has no name and the fifth repeats one, so neither gets a signal, but both
    // keep their place: "-3" in the fourth field still goes to temp. The semicolon at the end of
    // the header adds no column, and fields beyond the header are dropped. Lines may be shorter
    // than the header, fields may be empty or hold text, a number may be followed by 100,000
    // blanks, and the last line may lack its newline.
    configure({.data_file = folder.write("columns.dat", "time;speed [km/h];;temp;speed;\n"
                                                        "0.50;12.5;9;-3;4;8\n"
                                                        "1.0 ; 2.0\n"
                                                        "+2;;; x ;5\n"
                                                        "-1.5;6;;1.25" +
                                                            wide +
                                                            "9\n"
                                                            "3;.;4\n"
                                                            "5;6;7")});
    std::vector<QString> names;
    for (const auto& column : simrec.columns())
        names.push_back(column.signal ? column.signal->name() : QString());
    EXPECT_EQ(names, (std::vector<QString>{"replay.time", "replay.speed", "", "replay.temp", ""}));

    std::map<QString, std::unique_ptr<RecordingConsumer>> consumers;
    for (const char* name : {"replay.time", "replay.speed", "replay.temp"}) {
        consumers[name] = std::make_unique<RecordingConsumer>(simrec.signal_list().find(name));
        ASSERT_EQ(simrec.register_signal_consumer(consumers[name].get()), 0);
    }
    // Opened and read line by line from the test, without a measurement, so the result of a single
    // line can be checked.
    ASSERT_EQ(simrec.open_data_file(), 0);
    ASSERT_EQ(simrec.replay_data_line(), 0); // the header, which holds no number
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(simrec.replay_data_line(), 0) << line;
    EXPECT_EQ(simrec.replay_data_line(), -1); // "." is no number
    EXPECT_EQ(simrec.replay_data_line(), 0);
    // -2 tells the end of the data, in contrast to -1 for a malformed line.
    EXPECT_EQ(simrec.replay_data_line(), -2);

    // The 3.0 comes from the malformed line: the field before the "." had been delivered by then.
    // The 4 behind it is missing from temp.
    EXPECT_EQ(values(*consumers["replay.time"]), (std::vector<double>{0.5, 1.0, 2.0, -1.5, 3.0, 5.0}));
    // The third line has an empty speed and delivers none, so the values go from 2.0 to the 6.0 of
    // the fourth.
    EXPECT_EQ(values(*consumers["replay.speed"]), (std::vector<double>{12.5, 2.0, 6.0, 6.0}));
    EXPECT_EQ(values(*consumers["replay.temp"]), (std::vector<double>{-3.0, 1.25}));
    const std::vector<ZelSignalValue> times = consumers["replay.time"]->values();
    EXPECT_EQ(times[0].time.to_microseconds(), 500'000);
    EXPECT_EQ(times[3].time.to_microseconds(), 0); // a negative time
}

TEST(SimRecNumbers, ReadsNumbersAsTheCLibraryDoes)
{
    using simrec_data::FieldValue;
    const std::string many_nines(400, '9');
    // 400 zeros after the point put the value below the smallest double, though no exponent is
    // written.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const double infinity = std::numeric_limits<double>::infinity();
    // Numbers too large become infinity and those too small become zero, both with their sign and
    // both still a number. Text behind a number is ignored. A field that begins like a number but
    // has no digit, such as "." or "0xg", is malformed, while "-x" is no number at all.
    // Hexadecimal works with a point and a binary exponent: -0X1.8p3 is -1.5 * 8 = -12.
    const struct {
        std::string field;
        FieldValue kind;
        double value;
    } cases[] = {
        {"1e999", FieldValue::number, infinity},
        {"-1e999;", FieldValue::number, -infinity},
        {many_nines, FieldValue::number, infinity},
        {"1e-400", FieldValue::number, 0.0},
        {tiny, FieldValue::number, 0.0},
        {"-0.0001e-999x", FieldValue::number, -0.0},
        {"4.9e-324", FieldValue::number, 4.9e-324},
        {"+2.5e+3km", FieldValue::number, 2500.0},
        {".", FieldValue::malformed, 0.0},
        {"-.e5", FieldValue::malformed, 0.0},
        {"-x", FieldValue::none, 0.0},
        {"0x1A;", FieldValue::number, 26.0},
        {"-0X1.8p3", FieldValue::number, -12.0},
        {"0x1p99999", FieldValue::number, infinity},
        {"0x1p-99999", FieldValue::number, 0.0},
        {"0x.8", FieldValue::number, 0.5},
        {"0xg", FieldValue::malformed, 0.0},
    };
    for (const auto& c : cases) {
        // Some fields are 400 characters long, so the trace shows just their beginning.
        SCOPED_TRACE(c.field.substr(0, 20));
        double value = 0.0;
        EXPECT_EQ(simrec_data::read_number(c.field, value), c.kind);
        EXPECT_EQ(value, c.value);
        // 0.0 and -0.0 compare equal, so the sign is checked on its own.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value));
    }
}

TEST_F(SimRec, TakesTheHeaderOfASpreadsheetExport)
{
    // Spreadsheets save "CSV UTF-8" with a byte order mark before the first name.
    configure({.data_file = folder.write("export.csv", "\xEF\xBB\xBFtime;speed [km/h]\r\n0.5;-2\r\n")});
    std::vector<QString> names;
    for (const auto& column : simrec.columns())
        names.push_back(column.signal ? column.signal->name() : QString());
    // With the mark left in, the first name would not be "replay.time".
    EXPECT_EQ(names, (std::vector<QString>{"replay.time", "replay.speed"}));
}

TEST_F(SimRec, ReportsAMissingVideoFileOnlyWhereOneIsPlayed)
{
    const QString missing = folder.filePath("drive.avi");
    // A capture writes this file, so its absence is the normal case.
    configure({.video_mode = ZelSimRecIf::VideoMode::capture, .video_file = missing});
    EXPECT_FALSE(host.logged("Unable to open video file")) << host.log().toStdString();

    configure({.video_mode = ZelSimRecIf::VideoMode::replay, .video_file = missing});
    EXPECT_EQ(simrec.check_files_changed(), 0); // a start goes on without the video
    EXPECT_TRUE(host.logged("Unable to open video file '" + missing + "'."));
}

// A pipe passes the check, and the replay that refuses it tells so once where it is opened.
TEST_F(SimRec, TellsOnceThatAPipeCannotBeReplayed)
{
    const QString pipe = folder.filePath("pipe.avi");
    // A pipe exists under its name, so a check for a missing file does not catch it.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    configure({.video_mode = ZelSimRecIf::VideoMode::replay, .video_file = pipe});
    EXPECT_EQ(simrec.check_files_changed(), 0);
    QObject window;
    ZelVideoOutput output;
    simrec.register_video_window(&window, &output);
    // Counts over configuring, checking and registering together: the message must come once, not
    // at each of these steps.
    EXPECT_EQ(host.log().count("Unable to"), 1) << host.log().toStdString();
    EXPECT_TRUE(host.logged("Unable to replay the video file '" + pipe + "'")) << host.log().toStdString();
    // The window and its output are locals and end before the fixture's interface, so it has to
    // let go of them first.
    simrec.unregister_video_window(&window);
}

TEST_F(SimRec, ARecompiledScriptHasNoRecordUntilItHasAHook)
{
    configure({.data_file = folder.write("drive.csv", "a;b\n1;2\n3;4\n")});
    ASSERT_EQ(compile(simrec, "on DataRecord { printf(\"%d\\n\", this.a + this.b); }"), 0);
    // A column's offset says where its value is stored in the script's data. It exists only as
    // long as the compiled script has a record.
    EXPECT_TRUE(simrec.columns()[0].offset && simrec.columns()[1].offset);
    ASSERT_EQ(compile(simrec, "variables { double x[8]; }"), 0);
    EXPECT_FALSE(simrec.columns()[0].offset || simrec.columns()[1].offset);

    ASSERT_EQ(measurement.start(), StartResult::started);
    // Ends with the data or, without such a message, after 60 ms of the wheel, long enough for
    // both lines.
    ASSERT_TRUE(wait_until([&] { return host.logged("Data file") || measurement.timer_wheel().current_time() > 60; }));
    measurement.stop();
    const auto address = simrec.script_host().runtime().address_of("x");
    ASSERT_TRUE(address);
    // x takes up 64 bytes of the new script's data. If the replay still wrote through the old
    // offsets, one of the file's numbers could turn up in it.
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(simrec.script_host().runtime().program().data_read_double(*address + 8 * i), 0.0);

    // A script may have one DataRecord hook; a second is a compile error.
    EXPECT_NE(compile(simrec, "on DataRecord { } on DataRecord { }"), 0);
}

TEST_F(SimRec, StoresTheKeysOfItsMode)
{
    // An interface made without a configuration has no video, but one loaded from a configuration
    // that names no mode replays.
    EXPECT_EQ(ZelSimRecIf(&host, &host.notification).video_mode(), ZelSimRecIf::VideoMode::disabled);
    PnxConfig empty;
    empty.parse("[SimRec]\nactive=true\n");
    EXPECT_EQ(make_interface<ZelSimRecIf>(empty.get_group("SimRec"), &host, nullptr)->video_mode(),
              ZelSimRecIf::VideoMode::replay);

    // Both texts are set in each mode, written, and loaded by another interface. What the mode has
    // no use for must come back empty: the compressor matters to a capture, the device to a
    // capture and a grabber.
    const struct {
        ZelSimRecIf::VideoMode mode;
        bool keeps_compressor;
        bool keeps_device;
    } cases[] = {
        {ZelSimRecIf::VideoMode::replay, false, false},
        {ZelSimRecIf::VideoMode::capture, true, true},
        {ZelSimRecIf::VideoMode::grabber, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        configure({.video_mode = c.mode, .compressor = "mjpeg", .capture_device = "Camera"});
        PnxConfig config;
        simrec.write_configuration(config);
        const auto loaded = make_interface<ZelSimRecIf>(config.get_group("SimRec"), &host, nullptr);
        const ZelSimRecIf::Settings settings = loaded->settings();
        EXPECT_EQ(settings.video_mode, c.mode);
        EXPECT_EQ(settings.compressor, c.keeps_compressor ? "mjpeg" : "");
        EXPECT_EQ(settings.capture_device, c.keeps_device ? "Camera" : "");
    }
}

TEST_F(SimRec, AltersItsStartWhenTheDataFileChanges)
{
    const QString data = folder.write("drive.csv", "a\n1\n");
    configure({.data_file = data});
    QFile file(data);
    ASSERT_TRUE(file.open(QFile::Append));
    file.write("2\n");
    // Written out before the time is set, as data written by close() would change the time again.
    // The 5 seconds make the difference certain even if the file system stores times coarsely.
    file.flush();
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFile::FileModificationTime);
    file.close();

    host.reload_answer = ZelReloadAnswer::cancel;
    host.remote_controlled = true; // asked all the same
    EXPECT_EQ(simrec.check_files_changed(), ZelSignalIf::check_cancelled);
    // After a cancel the change is still open and the question comes again. A "no" settles it, so
    // the next check asks nothing and the count stays at two.
    host.reload_answer = ZelReloadAnswer::no;
    EXPECT_EQ(simrec.check_files_changed(), 0);
    EXPECT_EQ(simrec.check_files_changed(), 0);
    EXPECT_EQ(host.questions.size(), 2);
    EXPECT_TRUE(host.questions.front().startsWith("Data file '" + data + "' has been altered on disk."));

    QFile::remove(data);
    configure({.data_file = folder.filePath("gone.csv")});
    EXPECT_EQ(simrec.check_files_changed(), -1);
    EXPECT_TRUE(host.logged("Unable to open data file '" + folder.filePath("gone.csv") + "'."));
    const QString empty = folder.write("empty.csv", "");
    configure({.data_file = empty});
    // A data file that exists but is empty makes the start fail, not just the check.
    EXPECT_EQ(measurement.start(), StartResult::interface_failed);
}

// A video replaced on disk is played anew once the user lets it reload, before a start or on a compile; one that the
// user keeps, or that did not change, stays where it is, and its steps go on in the file as it was.
TEST_F(SimRec, ReplaysTheVideoAnewOnceItsReloadIsWanted)
{
    QObject window;
    ZelVideoOutput output;
    replay_grey_video_in(window, output);
    ZelVideoEngine& engine = simrec.video_engine();
    const QString video = simrec.settings().video_file;
    // Makes a one-second video of a single colour and puts it in the place of the old one. The old
    // file is removed, not overwritten, so a player that has it open can go on reading it. The
    // time in the future marks the change even within the same second.
    const auto replace_video = [&](const char* colour) {
        const QString made = folder.filePath("made.avi");
        ASSERT_EQ(test_support::run_program("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                       QString("color=c=%1:s=64x48:r=25:d=1").arg(colour), "-c:v",
                                                       "mpeg4", "-q:v", "1", made})
                      .exit_code,
                  0);
        ASSERT_TRUE(QFile::remove(video));
        ASSERT_TRUE(QFile::rename(made, video));
        QFile file(video);
        ASSERT_TRUE(file.open(QFile::Append));
        file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFile::FileModificationTime);
    };
    // For the plain pictures the expected levels are 128 for white and 64 for gray, far from the
    // frames 0 to 2 that the old video shows in this test.
    const auto shows = [&](int level) {
        return wait_until([&] { return test_videos::grey_frame(output.frame()) == level; });
    };
    // Leaves frame 0, so that a video begun anew can be told from one that stayed where it was.
    const auto step_on = [&] {
        ASSERT_EQ(engine.stepOneFrame(), ZelVideoEngine::ok);
        ASSERT_TRUE(shows(1));
    };

    step_on();
    EXPECT_EQ(simrec.reload_files(), 0);
    EXPECT_EQ(simrec.check_files_changed(), 0);
    EXPECT_EQ(test_videos::grey_frame(output.frame()), 1); // nothing changed: the frame stays

    replace_video("white");
    host.reload_answer = ZelReloadAnswer::no;
    EXPECT_EQ(simrec.check_files_changed(), 0);
    EXPECT_EQ(test_videos::grey_frame(output.frame()), 1);
    // Kept: a step goes on in the file as it was, not in the one written since.
    ASSERT_EQ(engine.stepOneFrame(), ZelVideoEngine::ok);
    EXPECT_TRUE(shows(2)) << test_videos::grey_frame(output.frame());
    // The "no" given before a start does not keep a later compile from asking once more, and this
    // time the file is loaded.
    host.reload_answer = ZelReloadAnswer::yes;
    EXPECT_EQ(simrec.reload_files(), 0);
    EXPECT_TRUE(shows(128)) << test_videos::grey_frame(output.frame());

    replace_video("gray");
    EXPECT_EQ(simrec.check_files_changed(), 0);
    EXPECT_TRUE(shows(64)) << test_videos::grey_frame(output.frame());
}

TEST_F(SimRec, ReplaysTheVideoInTheWindowFromTheScript)
{
    QObject window;
    ZelVideoOutput output;
    replay_grey_video_in(window, output);
    QObject second;
    // The interface has one window at a time: while the first is registered, a second does not
    // replace it.
    simrec.register_video_window(&second, nullptr);
    EXPECT_EQ(simrec.video_window(), &window);

    // 2.0 s is frame 50 at 25 frames a second, and five steps lead to frame 55 at 2.2 s, hence
    // 2200. The 0.5 rounds the product, since the conversion to int cuts. A second timer reads the
    // time 100 ms later. videoGrabSample gives -1, as a replay has no live picture to grab.
    ASSERT_EQ(compile(simrec, R"(
        variables { msTimer later; msTimer check; int ms; }
        on start { setTimer(later, 100); }
        on timer later {
            printf("%d %d %d\n", videoPause(), videoSetPositionAbs(2.0), videoStepFrames(5));
            setTimer(check, 100);
        }
        on timer check { ms = videoGetTime() * 1000 + 0.5; printf("%d %d\n", ms, videoGrabSample("x.jpg")); }
    )"),
              0)
        << host.log().toStdString();
    ASSERT_EQ(measurement.start(), StartResult::started);
    ASSERT_TRUE(wait_until([&] { return script_lines().size() >= 2; }));
    measurement.stop();
    EXPECT_EQ(script_lines(), (std::vector<std::string>{"0 0 0", "2200 -1"}));
    EXPECT_TRUE(wait_until([&] { return test_videos::grey_frame(output.frame()) == 55; }));

    simrec.unregister_video_window(&window);
    // A replay exists for its window, so the engine has nothing left to do once that is gone.
    EXPECT_EQ(simrec.video_engine().mode(), ZelVideoEngine::none);

    // A file that cannot be played is named when the window would show it.
    const QString damaged = folder.write("damaged.avi", test_support::read_file(folder.filePath("grey.avi")).left(300));
    configure({.video_mode = ZelSimRecIf::VideoMode::replay, .video_file = damaged});
    simrec.register_video_window(&window, &output);
    EXPECT_TRUE(host.logged("Unable to replay the video file '" + damaged + "'")) << host.log().toStdString();
}

// A configuration written on Windows names its files with backslashes.
TEST_F(SimRec, ReplaysFilesStoredWithBackslashes)
{
    // Applied to the names in the settings alone; the files themselves are written under their
    // normal paths.
    const auto stored = [](QString path) { return path.replace('/', '\\'); };
    const QString data = folder.write("drive/data.csv", "a\n1\n2\n");
    const QString video = test_videos::make_grey_video(folder, "grey.avi", "mpeg4");
    configure({.video_mode = ZelSimRecIf::VideoMode::replay, .data_file = stored(data), .video_file = stored(video)});
    ASSERT_EQ(simrec.columns().size(), 1u);
    QObject window;
    ZelVideoOutput output;
    simrec.register_video_window(&window, &output);
    EXPECT_TRUE(wait_until([&] { return test_videos::grey_frame(output.frame()) == 0; }));

    RecordingConsumer a(simrec.signal_list().find("replay.a"));
    ASSERT_EQ(simrec.register_signal_consumer(&a), 0);
    ASSERT_EQ(measurement.start(), StartResult::started);
    EXPECT_TRUE(wait_until([&] { return a.values().size() == 2; }));
    measurement.stop();
    EXPECT_EQ(values(a), (std::vector<double>{1.0, 2.0}));
    // Looks for the beginning that the messages about data and video files share, so a failure of
    // either is caught.
    EXPECT_FALSE(host.logged("Unable")) << host.log().toStdString();
    simrec.unregister_video_window(&window);
}

// The data end long before the video: at the file's end, or at a malformed number that ends the replay there.
TEST_F(SimRec, FollowsTheVideoOnceTheDataHaveEnded)
{
    const QString video = test_videos::make_grey_video(folder, "grey.avi", "mpeg4");
    // The malformed file holds 0.3 behind the "."; it must not be delivered, as the replay has
    // ended by then.
    const struct {
        const char* file;
        const char* data;
        std::vector<double> delivered;
    } cases[] = {
        {"ends.csv", "t\n0.1\n0.2\n", {0.1, 0.2}},
        {"malformed.csv", "t\n0.1\n.\n0.3\n", {0.1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        host.clear_log();
        configure({.video_mode = ZelSimRecIf::VideoMode::replay,
                   .data_file = folder.write(c.file, c.data),
                   .video_file = video});
        QObject window;
        ZelVideoOutput output;
        simrec.register_video_window(&window, &output);
        ASSERT_EQ(compile(simrec, R"(
            variables { msTimer later; int ms; }
            on start { setTimer(later, 600); }
            on timer later { ms = videoGetTime() * 1000; printf("%d\n", ms); }
        )"),
                  0)
            << host.log().toStdString();
        RecordingConsumer data(simrec.signal_list().find("replay.t"));
        RecordingConsumer time(simrec.signal_list().find("Video.Time"));
        for (auto* consumer : {&data, &time})
            ASSERT_EQ(simrec.register_signal_consumer(consumer), 0);

        ASSERT_EQ(measurement.start(), StartResult::started);
        ASSERT_TRUE(wait_until([&] { return !script_lines().empty(); }));
        measurement.stop();

        EXPECT_EQ(values(data), c.delivered);
        ASSERT_FALSE(time.values().empty());
        // More than 0.4 s, in the signal and in the script alike, means that the video's time went
        // on after the data. The distance to 600 ms leaves room for a slow start.
        EXPECT_GT(time.values().back().to_double(), 0.4);
        EXPECT_GT(std::stoi(script_lines().front()), 400);
        // A malformed number ends the data but does not count as an error in the log.
        EXPECT_TRUE(host.log(ZelLogLevel::error).isEmpty()) << host.log().toStdString();
        // The window and its output belong to this round and are gone before the next one
        // configures the interface.
        simrec.unregister_video_window(&window);
    }
}

// The interface that drives the timer wheel goes on replaying while the script's thread is held up.
TEST_F(SimRec, RunsTheHookForEveryLineOfAScriptHeldUpForSeconds)
{
    // Takes over the timer wheel, so that the wheel does not depend on the thread that is held up
    // below.
    test_support::FakeInterface primary(host);
    configure_counting_lines(300);
    RecordingConsumer replayed(simrec.signal_list().find("replay.n"));
    ASSERT_EQ(simrec.register_signal_consumer(&replayed), 0);

    ASSERT_EQ(measurement.start(), StartResult::started);
    ASSERT_TRUE(wait_until([&] { return !script_lines().empty(); }));
    {
        // The hook needs this mutex, so it stands still while the replay goes on; 250 lines take
        // about 2.5 s. The lock ends with the block, and the hook can catch up.
        const std::scoped_lock held(simrec.script_host().mutex());
        ASSERT_TRUE(wait_until([&] { return replayed.values().size() >= 250; }, 5000));
    }
    ASSERT_TRUE(wait_until([&] { return script_lines().size() >= 300; })) << script_lines().size();
    measurement.stop();

    std::vector<std::string> expected;
    for (int line = 1; line <= 300; ++line)
        expected.push_back(std::to_string(line));
    // The lines held back are worked off in their order, with none missing and none doubled.
    EXPECT_EQ(script_lines(), expected);
    EXPECT_FALSE(host.logged("fell behind")) << host.log().toStdString();
}

// Ten seconds of lines wait for the hook; older ones give way, and the stop counts them once.
TEST_F(SimRec, TellsOnceHowManyLinesTheHookMissed)
{
    const QString file = configure_counting_lines(1200);

    // Here the wheel moves by the loop below and not by a clock, so the number of waiting lines
    // does not depend on the machine's speed.
    start_by_hand(simrec);
    ASSERT_EQ(simrec.start_measurement(), 0);
    // 1200 lines at 10 ms are through after 12 s; the rest is a margin. No hook runs meanwhile, as
    // the triggers are processed only afterwards.
    for (int ms = 0; ms < 12'500; ++ms)
        wheel.advance(wheel.current_time() + 1);
    simrec.script_host().process_script_triggers();
    ASSERT_EQ(simrec.stop(), 0);
    ASSERT_EQ(simrec.stop(), 0); // a second stop has nothing more to tell

    const std::vector<std::string> lines = script_lines();
    // Ten seconds are 1000 lines. The oldest 200 of 1200 gave way, so the first one left is 201.
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front(), "201");
    EXPECT_EQ(lines.back(), "1200");
    const QString warning = "The script fell behind the replay of data file '" + file +
                            "': 200 lines did not reach its \"DataRecord\" hook.";
    EXPECT_EQ(host.log(ZelLogLevel::warning).count(warning), 1) << host.log().toStdString();
}

// A hook slower than the lines, shown by holding its thread: a stop that cannot end the thread in time still ends the
// replay; once the thread is free it runs no further hook, and the stop that succeeds counts the lines left waiting.
TEST_F(SimRec, AStopEndsTheReplayAndAHookThatFellBehind)
{
    test_support::FakeInterface primary(host);
    // 3000 lines last 30 s, so the data do not end by themselves during this test.
    const QString file = configure_counting_lines(3000);
    RecordingConsumer replayed(simrec.signal_list().find("replay.n"));
    ASSERT_EQ(simrec.register_signal_consumer(&replayed), 0);
    // So short a wait makes the stop give up while the mutex is held.
    simrec.set_stop_wait(std::chrono::milliseconds(1));

    ASSERT_EQ(measurement.start(), StartResult::started);
    ASSERT_TRUE(wait_until([&] { return !script_lines().empty(); }));
    std::unique_lock held(simrec.script_host().mutex());
    ASSERT_TRUE(wait_until([&] { return replayed.values().size() >= 50; }));
    // Counted under the lock: no hook can print until it is released, so this number must still
    // hold at the end.
    const std::size_t hooked = script_lines().size();
    ASSERT_EQ(simrec.stop(), -1);
    // The failed stop has ended the replay, so this number is final too.
    const std::size_t delivered = replayed.values().size();
    // Fifty milliseconds of the wheel, in which the replay would have delivered five lines.
    std::atomic<bool> later = false;
    ZelCallbackTimer timer([&] { later = true; });
    simrec.timer_wheel()->add_timer(timer, 50);
    ASSERT_TRUE(wait_until([&] { return later.load(); }));
    EXPECT_EQ(replayed.values().size(), delivered);

    held.unlock();
    // The thread ends by itself once it gets the mutex. Only then can a stop succeed.
    ASSERT_TRUE(wait_until([&] { return !simrec.is_thread_running(); }));
    ASSERT_EQ(simrec.stop(), 0);
    EXPECT_EQ(script_lines().size(), hooked);
    // With 60 lines delivered and 8 hooked, for example, the warning has to name 52.
    const QString warning = QString("The script fell behind the replay of data file '%1': %2 lines did not reach its "
                                    "\"DataRecord\" hook.")
                                .arg(file)
                                .arg(delivered - hooked);
    EXPECT_EQ(host.log(ZelLogLevel::warning).count(warning), 1) << host.log().toStdString();
    measurement.stop();
}

// A hook that keeps up leaves a line or two waiting when the replay is stopped in its middle: none was lost.
TEST_F(SimRec, AStopInTheMiddleOfTheDataTellsNothingOfAHookThatKeptUp)
{
    test_support::FakeInterface primary(host);
    configure_counting_lines(3000);

    // Where the stop falls between a line and its hook is chance, so it is tried several times.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        host.clear_log();
        ASSERT_EQ(measurement.start(), StartResult::started);
        ASSERT_TRUE(wait_until([&] { return script_lines().size() >= 10; }));
        measurement.stop();
        // The next round needs a measurement that has come to rest, or its start would meet the
        // old one.
        ASSERT_TRUE(wait_until([&] { return !measurement.is_running(); }));
        EXPECT_FALSE(host.logged("fell behind")) << host.log().toStdString();
    }
}

TEST_F(SimRec, LeavesAWindowAloneOnceItHasGone)
{
    QObject window;
    ZelVideoOutput output;
    replay_grey_video_in(window, output);

    // Switched off, and then the window closes: what the engine does next must not reach the window's picture.
    ZelSimRecIf::Settings inactive = simrec.settings();
    inactive.active = false;
    simrec.apply_settings(inactive);
    simrec.unregister_video_window(&window);
    // Switching off clears the picture, though not necessarily at once. Waiting here keeps that
    // change out of the count below.
    ASSERT_TRUE(wait_until([&] { return output.frame().isNull(); }));
    int changes = 0;
    QObject::connect(&output, &ZelVideoOutput::frame_changed, [&] { ++changes; });
    configure({.video_mode = ZelSimRecIf::VideoMode::capture});
    // The condition must not come true: the wait runs its full 300 ms and has to end without
    // success.
    EXPECT_FALSE(wait_until([&] { return changes > 0; }, 300));
}

// Records from a test source in place of a camera. The environment variable that enables it is set
// for the time of one test and removed afterwards, so tests of other fixtures do not see it.
class SimRecCapture : public SimRec {
protected:
    SimRecCapture() { qputenv(video_test_source_variable, "1"); }
    ~SimRecCapture() override { qunsetenv(video_test_source_variable); }

    int frames() const
    {
        int count = 0;
        simrec.video_engine().getTime(nullptr, &count, nullptr);
        return count;
    }

    /// Captures the test pattern with Motion JPEG into `file`, beside the other settings given.
    void configure_capture(ZelSimRecIf::Settings settings = {})
    {
        // These four replace what the caller passed, which leaves the rest, such as a data file,
        // for the caller to choose.
        settings.video_mode = ZelSimRecIf::VideoMode::capture;
        settings.video_file = file;
        settings.compressor = "mjpeg";
        settings.capture_device = "Test Pattern";
        configure(settings);
    }

    /// The frames that `file` holds as Motion JPEG; -1 where it holds no such video.
    int recorded_frames() const
    {
        const QStringList probed = test_videos::probe(file).split(',');
        // The probe has to yield a codec and a count, such as "mjpeg,50". Another codec, or a file
        // without a video, gives -1, which fails any expected count.
        return probed.size() == 2 && probed[0] == "mjpeg" ? probed[1].toInt() : -1;
    }

    const QString file = folder.filePath("capture.avi");
    QObject window;
    ZelVideoOutput output;
};

TEST_F(SimRecCapture, RecordsOnWhenTheWindowCloses)
{
    configure_capture();
    simrec.register_video_window(&window, &output);
    // The live picture comes before a measurement is started.
    EXPECT_TRUE(wait_until([&] { return !output.frame().isNull(); }));

    ASSERT_EQ(measurement.start(), StartResult::started);
    ASSERT_TRUE(wait_until([&] { return frames() >= 25; }));
    simrec.unregister_video_window(&window);
    ASSERT_TRUE(wait_until([&] { return frames() >= 50; }));
    measurement.stop();
    // If the recording had ended with the window, the file would hold about 25 frames. A few may
    // be recorded between the last look at the count and the stop, hence the tolerance.
    EXPECT_NEAR(recorded_frames(), 50, 3);
}

// The script stops the recording and starts it again into a new file, and the window closes in between: the
// recording is still the measurement's, and only the picture goes.
TEST_F(SimRecCapture, RecordsAgainFromTheScriptAfterTheWindowClosedWhileStopped)
{
    configure_capture();
    simrec.register_video_window(&window, &output);

    ASSERT_EQ(measurement.start(), StartResult::started);
    ASSERT_TRUE(wait_until([&] { return frames() >= 5; }));
    // As videoStop and videoStart do.
    ASSERT_EQ(simrec.video_engine().stop(), ZelVideoEngine::ok);
    simrec.unregister_video_window(&window);
    // Without a window and with the recording stopped, the capture must stay set up, or the start
    // below would have nothing to go on with.
    EXPECT_EQ(simrec.video_engine().mode(), ZelVideoEngine::live_capture);
    ASSERT_EQ(simrec.video_engine().start(), ZelVideoEngine::ok);
    ASSERT_TRUE(wait_until([&] { return frames() >= 10; }));
    measurement.stop();
    // The file holds the second recording alone, so the 5 frames from before the stop do not count
    // towards the 10.
    EXPECT_GE(recorded_frames(), 10);
}

// /dev/full can be opened, but writing to it fails as on a full disk. The start therefore
// succeeds, and the failure has to be told when the file is finished.
TEST_F(SimRecCapture, ReportsARecordingThatCannotBeCompleted)
{
    configure({.video_mode = ZelSimRecIf::VideoMode::capture,
               .video_file = "/dev/full",
               .compressor = "mjpeg",
               .capture_device = "Test Pattern"});
    ASSERT_EQ(measurement.start(), StartResult::started);
    ASSERT_TRUE(wait_until([&] { return frames() >= 3; }));
    measurement.stop();
    EXPECT_TRUE(host.log(ZelLogLevel::error).contains("Unable to complete the video file '/dev/full'."))
        << host.log().toStdString();
}

// A stop that cannot end the script's thread in time still ends the recording with a whole file; the window gets its
// live preview back only from the stop that succeeds.
TEST_F(SimRecCapture, AStopThatCannotEndTheScriptStillCompletesTheRecording)
{
    // As the wheel is driven by this interface, data lines go on arriving while the script's
    // thread is stuck.
    test_support::FakeInterface primary(host);
    configure_capture({.data_file = folder.write("drive.csv", "n\n" + QByteArray("1\n").repeated(3000))});
    ASSERT_EQ(compile(simrec, "variables { int n; } on DataRecord { n = this.n; printf(\"%d\\n\", n); }"), 0)
        << host.log().toStdString();
    RecordingConsumer replayed(simrec.signal_list().find("replay.n"));
    ASSERT_EQ(simrec.register_signal_consumer(&replayed), 0);
    simrec.register_video_window(&window, &output);
    simrec.set_stop_wait(std::chrono::milliseconds(1));

    ASSERT_EQ(measurement.start(), StartResult::started);
    // Frames have been recorded and the hook has run once before it is held.
    ASSERT_TRUE(wait_until([&] { return frames() >= 10 && !script_lines().empty(); }));
    std::unique_lock held(simrec.script_host().mutex());
    // Lines that come meanwhile leave the thread waiting for the script.
    const std::size_t at_hold = replayed.values().size();
    ASSERT_TRUE(wait_until([&] { return replayed.values().size() >= at_hold + 5; }));
    ASSERT_EQ(simrec.stop(), -1);
    // The header's frame count is written with the file's end.
    const auto header_frames =
        test_support::run_program("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                              "stream=nb_frames", "-of", "csv=p=0", file});
    // The same count found in two ways: in the header and by the probe. They agree only if the
    // file was completed when the stop that failed returned.
    const int recorded = recorded_frames();
    EXPECT_GE(recorded, 10);
    EXPECT_EQ(QString::fromUtf8(header_frames.output).trimmed(), QString::number(recorded));
    // The recording is over, but the preview is not yet back.
    EXPECT_EQ(simrec.video_engine().state(), ZelVideoEngine::not_set_up);

    held.unlock();
    ASSERT_TRUE(wait_until([&] { return !simrec.is_thread_running(); }));
    ASSERT_EQ(simrec.stop(), 0);
    EXPECT_EQ(simrec.video_engine().mode(), ZelVideoEngine::live_preview);
    // The second stop has no recording left to end and must leave the finished file as it is.
    EXPECT_EQ(recorded_frames(), recorded);
    EXPECT_FALSE(host.log(ZelLogLevel::error).contains(file)) << host.log().toStdString();
    measurement.stop();
}

TEST_F(SimRecCapture, GrabsFromTheScriptAndReportsWhatCannotBeOpened)
{
    const QString still = folder.filePath("still.jpg");
    configure({.video_mode = ZelSimRecIf::VideoMode::grabber, .capture_device = "Test Pattern"});
    // The two names go in with a single arg() call, so a "%" in the folder's path is not replaced
    // in turn. The "%d" of the script is no place marker and stays.
    ASSERT_EQ(compile(simrec, QString(R"(
        variables { msTimer later; }
        on start { setTimer(later, 300); }
        on timer later { printf("%d %d\n", videoGrabSample("%1"), videoGrabSample("%2")); }
    )")
                                  .arg(still, folder.filePath("missing/still.jpg"))
                                  .toUtf8()),
              0);
    ASSERT_EQ(measurement.start(), StartResult::started);
    ASSERT_TRUE(wait_until([&] { return !script_lines().empty(); }));
    measurement.stop();
    // The first picture is saved; the second fails with -1, as its folder does not exist.
    EXPECT_EQ(script_lines().front(), "0 -1");
    EXPECT_EQ(QImage(still).size(), QSize(320, 240));

    // A capture that cannot be opened is reported, and the measurement runs without it.
    configure({.video_mode = ZelSimRecIf::VideoMode::capture,
               .video_file = folder.filePath("missing/capture.avi"),
               .capture_device = "Test Pattern"});
    // The start succeeds all the same; the failed capture shows in the log below.
    ASSERT_EQ(measurement.start(), StartResult::started);
    measurement.stop();
    EXPECT_TRUE(host.logged("missing/capture.avi"));
}

} // namespace

// Clearing the script's name in the settings has to remove the compiled script too, while the
// replay itself goes on for its consumers.
TEST_F(SimRec, RunsNoScriptOnceItsSettingsTakeItAway)
{
    configure({.data_file = folder.write("drive.csv", "a\n1\n2\n")});
    // Both hooks print a line that begins with a digit, so script_lines() would show either of
    // them if it still ran.
    ASSERT_EQ(compile(simrec, "on start { printf(\"1 start\\n\"); } on DataRecord { printf(\"%d\\n\", this.a); }"), 0);
    ASSERT_TRUE(simrec.columns()[0].offset);

    ZelSimRecIf::Settings settings = simrec.settings();
    settings.script_file.clear();
    ASSERT_TRUE(simrec.apply_settings(settings));
    // Without a script there is no record, so the replay has no place left to write the value to.
    EXPECT_FALSE(simrec.columns()[0].offset);
    RecordingConsumer a(simrec.signal_list().find("replay.a"));
    ASSERT_EQ(simrec.register_signal_consumer(&a), 0);
    ASSERT_EQ(measurement.start(), StartResult::started);
    // Both values have arrived, so the hooks had their chance to run before the output is checked.
    ASSERT_TRUE(wait_until([&] { return a.values().size() == 2; }));
    measurement.stop();
    EXPECT_EQ(script_lines(), std::vector<std::string>{});
}
