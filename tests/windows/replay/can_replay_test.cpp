/*
 * Checks that a replay window sends the frames of a log file on the right channel, at the right
 * time and in the right number. Tests write a log, open a window with a row for it, press the
 * row's button and compare the times returned by advance() or the frames kept by the recorders. A
 * measurement has to be started before a press can send anything. The remaining tests cover faulty
 * files, rows changed during a measurement, and saving and reloading.
 */
#include "logging/frames/log_facilities.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/log_file.h"
#include "support/action_window_test.h"
#include "support/programs.h"
#include "windows/replay/can_replay.h"
#include "windows/replay/replay_row.h"

using namespace test_support;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

class Replay : public ActionWindowTest {
protected:
    using enum ReplayRow::Column;

    Replay()
    {
        register_log_facilities();
        register_replay_window();
        counter_column = progress_column;
        // The recorders are crossed: what one channel sends is received by the other. The recorder
        // attached to can2 therefore holds the frames of can1, which is why from_can1 refers to
        // recorders[1].
        can1.add_receiver(&recorders[0]);
        can2.add_receiver(&recorders[1]);
    }

    // Removes earlier windows first, so tests that loop over cases have one window at a time. The
    // keys are appended to the row's text and can set timing, mode or a second channel.
    void open(const QString& path, const QString& keys)
    {
        rig.delete_windows();
        ActionWindowTest::open("CanReplay", {R"({canif}"CAN1" {filename}")" + path + "\" " + keys});
    }

    /// Frames of the first channel with these stamps and the identifiers 1, 2 and so on.
    QString write_log(const QString& extension, const std::vector<uint32_t>& stamps) const
    {
        // The extension selects the format and must belong to one of the facilities registered by
        // the constructor, as the result of the lookup is used at once.
        const auto log = LogFacility::create_by_name(LogFacility::find_by_extension(extension)->name);
        log->set_filename(rig.folder.filePath("run." + extension));
        log->set_write_mode(LogWriteMode::overwrite);
        EXPECT_EQ(log->open(), LogFileError::Success);
        log->set_stopped(false);
        for (uint32_t id = 0; const uint32_t stamp : stamps)
            log->log_message({.id = ++id, .timestamp = stamp});
        return log->path();
    }

    std::string messages() const
    {
        // Handles pending events first, so that messages delivered through the event loop are
        // already in the log.
        QCoreApplication::processEvents();
        return rig.host.log().toStdString();
    }

    // The order of these two members matters: the first interface added is the one that the
    // configurations call CAN1.
    ZelCanIf& can1 = rig.add_can();
    ZelCanIf& can2 = rig.add_can();
    FrameRecorder& from_can1 = recorders[1];
    FrameRecorder& from_can2 = recorders[0];
};

TEST_F(Replay, PlaysAFileOfPythonCanOnTwoChannels)
{
    const QString path = rig.folder.filePath("two.asc");
    run_python(R"(
import can, sys
with can.ASCWriter(sys.argv[1]) as log:
    for i, (ms, channel) in enumerate([(0, 0), (5, 1), (5, 0), (5, 1), (20, 0)]):
        log(can.Message(timestamp=1e9 + ms / 1e3, channel=channel, arbitration_id=i, is_extended_id=False, data=[i]))
)",
               {path});
    open(path, R"({canif2}"CAN2" {timing}-2 {mode}2)");
    start_by_hand();
    press(0);
    EXPECT_EQ(label(0), "Stop");
    // The first frame goes out at 100 and the others keep their distance from it, so the large
    // absolute time in the file causes no wait.
    EXPECT_THAT(advance(300), ElementsAre(100, 105, 105, 105, 120));
    EXPECT_EQ(label(0), "Start");
    EXPECT_THAT(messages(), HasSubstr("Replay stopped\n"));
    EXPECT_THAT(from_can1.texts(3), ElementsAre("0h 00", "2h 02", "4h 04"));
    EXPECT_THAT(from_can2.texts(2), ElementsAre("1h 01", "3h 03"));

    choose(0, channel2_column, "");
    press(0);
    // With the second channel cleared, its two frames are left out instead of moving to the first
    // channel; those at 0, 5 and 20 ms remain.
    EXPECT_THAT(advance(300), ElementsAre(100, 105, 120));
}

TEST_F(Replay, PacesByTimingModeAndStamps)
{
    // Stamps count from the first one: 2000 and 2007 give 100 and 107. Of eleven equal stamps nine
    // go out at once and two a tick later. A fixed timing of 10 ignores the stamps. A step back
    // from 50 to 40 and a jump of 3,600,001 are both replaced by a gap of 100. In mode 1 the file
    // starts over, 100 after its last frame.
    const struct {
        const char* extension;
        std::vector<uint32_t> stamps;
        const char* keys;
        std::vector<int> times;
    } cases[] = {
        {"txt", {2000, 2007}, "", {100, 107}},
        {"txt", std::vector<uint32_t>(11, 3), "", {100, 100, 100, 100, 100, 100, 100, 100, 100, 101, 101}},
        {"txt", {0, 0, 50}, "{timing}10", {100, 110, 120}},
        {"txt", {50, 40, 3'600'041}, "", {100, 200, 300}},
        {"txt", {0, 30}, "{mode}1", {100, 130, 230, 260}},
        {"log", {20, 90}, "{mode}1", {100, 170, 190, 260, 280}}, // this reader continues the time line
        {"txt", {}, "{mode}1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        open(write_log(c.extension, c.stamps), c.keys);
        start_by_hand();
        press(0);
        EXPECT_THAT(advance(300), ElementsAreArray(c.times));
        // Ends the rows in mode 1 too, which would otherwise go on for ever.
        rig.stop();
        EXPECT_EQ(label(0), "Start");
    }
}

TEST_F(Replay, StepsThroughTheFileOneMessageAtATime)
{
    open(write_log("txt", {0, 5}), "{timing}10 {mode}1");
    start_by_hand();
    press(0);
    EXPECT_THAT(advance(105), ElementsAre(100));
    // The second frame would be due at 110. Changing the timing at 105 has to cancel it, so
    // nothing more is sent until the button is pressed.
    choose(0, timing_column, "One Message");
    EXPECT_EQ(label(0), "Send");
    EXPECT_THAT(advance(200), IsEmpty());

    for (int presses = 0; presses < 3; ++presses)
        press(0);
    // The three presses before this gave 1h, 2h and 1h, starting over at the end. In One Shot mode
    // the next three add only 2h, because the file ends there.
    choose(0, mode_column, "One Shot");
    for (int presses = 0; presses < 3; ++presses)
        press(0);
    rig.stop();
    EXPECT_THAT(from_can1.texts(), ElementsAre("1h", "1h", "2h", "1h", "2h"));

    start_by_hand();
    press(0);
    // A new measurement begins at the start of the file, not where the last one stopped.
    EXPECT_EQ(from_can1.texts(6).back(), "1h");
    type(0, timing_column, "25");
    EXPECT_EQ(cell(0, timing_column), "25");
}

TEST_F(Replay, SkipsFiveBadRecordsInARowButNotSix)
{
    const QByteArray good = " 0.000000 1  100 Rx d 0\n";
    const QByteArray bad = " 0.000000 1  100 Rx d 1 zz\n";
    // The good frame in between resets the count, so five bad records are passed over and the
    // sixth of the second run ends the replay. The last good frame is never sent, and the errors
    // add up to 5 + 6 = 11.
    open(rig.folder.write("bad.asc", good + bad.repeated(5) + good + bad.repeated(6) + good), "");
    start_by_hand();
    press(0);
    EXPECT_THAT(advance(200), ElementsAre(100, 100));
    EXPECT_THAT(messages(), HasSubstr("Replay stopped"));
    EXPECT_EQ(rig.host.log(ZelLogLevel::error).count("Error reading message, rc=-1"), 11);
}

TEST_F(Replay, AFileThatCannotBeOpenedIsReportedAndStaysIdle)
{
    // Creates a directory named folder.asc, a path that exists but cannot be opened as a file.
    rig.folder.write("folder.asc/file", "");
    const std::pair<QString, const char*> cases[] = {
        {rig.folder.filePath("absent.asc"), "absent.asc' not found"},
        {rig.folder.write("trace.2020.asc", "\n"), "Unable to determine type of logfile"},
        {rig.folder.filePath("folder.asc"), "Unable to open logfile"},
    };
    for (const auto& [path, message] : cases) {
        open(path, "");
        start_by_hand();
        press(0);
        EXPECT_EQ(label(0), "Start");
        EXPECT_THAT(messages(), HasSubstr(message));
        rig.stop();
    }
}

TEST_F(Replay, ARowThatBecomesUsableDuringAMeasurementPlaysAtOnce)
{
    const QString late = rig.folder.filePath("run.txt");
    ActionWindowTest::open("CanReplay",
                           {R"({canif}"CAN1" {filename}")" + late + '"',
                            R"({canif}"CAN1" {timing}-1 {filename}")" + late + '"', R"({filename}")" + late + '"'});
    start_by_hand();
    // The log is written only now, under the name the rows already hold, so none of them could
    // find it when the measurement started.
    prompts.files = {{write_log("txt", {0})}};
    tool("row_insert").click();
    choose(2, 0, "CAN 1");

    for (int row = 0; row < table().rowCount(); ++row) {
        press(row);
        advance(100, row);
        EXPECT_EQ(counter(row), 1) << row;
    }
}

TEST_F(Replay, ARelativeFileNameFollowsTheConfiguration)
{
    open("logs/run.asc", "");
    window->rebase_file_paths(rig.folder.path(), rig.folder.filePath("moved"));
    EXPECT_EQ(cell(0, file_column), "../logs/run.asc");
}

TEST_F(Replay, DeletingAnEndlessRowEndsItsFrames)
{
    open(write_log("txt", {0, 1}), R"({timing}1 {mode}1 {trigger}"Running")");
    ASSERT_TRUE(rig.start());
    // Makes sure that the row is really sending before it is deleted; otherwise the silence
    // afterwards would prove nothing.
    ASSERT_GE(from_can1.frames(20).size(), 20u);
    window->delete_message(0);

    // Timers go on, and the row's would be due long before this one.
    ZelCallbackTimer marker([this] { can1.send_message(can_frame(0x7ff)); });
    // Marks the moment after the deletion. The row's timing is 1 and the marker follows after 20,
    // so a timer left running would put frames between 7FEh and 7FFh.
    can1.send_message(can_frame(0x7fe));
    can1.timer_wheel()->add_timer(marker, 20);
    EXPECT_TRUE(wait_until([this] { return from_can1.texts().back() == "7FFh"; }));
    rig.stop();
    EXPECT_EQ(from_can1.texts().end()[-2], "7FEh");
}

TEST_F(Replay, InsertTakesOnlyAFileThatCanBeReplayed)
{
    ActionWindowTest::open("CanReplay", {});
    // One answer per click: cancelled, absent file, unsupported extension, usable log. Cancelling
    // gives no message, hence two messages and one row.
    prompts.files = {{}, {rig.folder.filePath("absent.asc")}, {rig.folder.write("a.doc", "")}, {write_log("txt", {})}};
    for (int attempt = 0; attempt < 4; ++attempt)
        tool("row_insert").click();

    ASSERT_EQ(table().rowCount(), 1);
    // Three cells joined: "CAN 1", the timing "10" and the mode "Endless", which a new row gets by
    // default.
    EXPECT_EQ(cell(0, 0) + cell(0, timing_column) + cell(0, mode_column), "CAN 110Endless");
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_THAT(prompts.messages[0].text.toStdString(), HasSubstr("Unable to open file"));
    EXPECT_THAT(prompts.messages[1].text.toStdString(), HasSubstr("'.doc'"));

    prompts.files = {{write_log("zbl", {})}};
    emit table().cellDoubleClicked(0, file_column);
    EXPECT_TRUE(cell(0, file_column).endsWith("run.zbl"));
}

TEST_F(Replay, SurvivesSavingAndLoadingAndLosesARemovedInterface)
{
    const QString with_backslashes = write_log("txt", {0}).replace("/", R"(\\)");
    open(with_backslashes, R"({canif2}"CAN2" {timing}-1 {mode}1)");
    const std::string saved = rig.save(*window);
    // Reopening creates another window, so the pointer must be renewed before the helpers read
    // cells again.
    window = &rig.reopen(*window);
    EXPECT_EQ(rig.save(*window), saved);
    EXPECT_EQ(cell(0, channel2_column), "CAN 2");

    rig.remove_interface(can2);
    // Removing the interface empties the second channel only; the row keeps the first and can
    // still replay, as the press below shows.
    EXPECT_EQ(cell(0, 0) + '|' + cell(0, channel2_column), "CAN 1|");
    start_by_hand();
    press(0);
    EXPECT_EQ(counter(0), 1);
}

} // namespace
