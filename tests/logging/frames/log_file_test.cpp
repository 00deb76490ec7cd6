/*
 * Tests what the log formats have in common: finding a facility, keeping settings, naming and
 * appending files, limits, write errors and triggers. The usual path is logger, record, replay,
 * and a comparison with texts_of the frames. Tests that look at a log while it is open go through
 * open, set_stopped(false), log_message and close themselves. With a trigger, the trigger takes
 * the place of set_stopped, and frames that come before it are held back up to a given count. The
 * last test runs the logger on the interface's thread while another thread flips the trigger.
 */
#include "config/config.h"
#include "interfaces/triggers/trigger_list.h"
#include "logs.h"
#include "support/allocations.h"
#include "support/gui.h"

#include <QDir>

#include <thread>

namespace log_test {
namespace {

/// Of a text log: the markers, and the identifiers of the frames.
QStringList events_in(const QString& path)
{
    QStringList events;
    for (const QString& line : QString(test_support::read_file(path)).split("\r\n")) {
        // "# Logging STARTED (...)" becomes "Logging STARTED", since whatever follows " (" is
        // dropped.
        if (line.startsWith("# "))
            events << line.mid(2).section(" (", 0, 0);
        else if (line.startsWith(" 0:"))
            events << line.simplified().section(' ', 1, 1);
    }
    return events;
}

/// Logs on the interface's thread, as a trace window does.
struct LoggingReceiver : CanFrameReceiver {
    explicit LoggingReceiver(LogFile& logger) : logger(logger) {}
    void put(const CanFrame& frame) override
    {
        logger.log_message(frame);
        // Counted after the frame has been logged, so a waiting test that sees the count knows
        // that log_message has returned for that frame.
        ++count;
    }

    LogFile& logger;
    // Written on the interface's thread and read by the test's thread.
    std::atomic<int> count = 0;
};

using LogFiles = LogTest;

TEST_F(LogFiles, AreFoundByNameAndByExtension)
{
    EXPECT_EQ(LogFacility::find_by_extension("TXT")->name, "ASCII");
    EXPECT_EQ(LogFacility::find_by_extension("kme")->name, "Memorator");
    EXPECT_FALSE(LogFacility::find_by_extension(""));
    // Extensions are found in any case, as "TXT" above, but names must match exactly.
    EXPECT_FALSE(LogFacility::create_by_name("ascii"));
    EXPECT_FALSE(LogFacility::create_from_configuration(PnxConfigGroup()));
    EXPECT_STREQ(log_file_error_text(LogFormatError), "LogFormatError8");
    EXPECT_STREQ(log_file_error_text(LogFileError(-18)), "Unkonwn");
}

TEST_F(LogFiles, KeepTheirSettingsInAConfiguration)
{
    // The name goes beyond ASCII to check that the configuration's text form keeps such
    // characters.
    const LogSettings settings{true, "Grüße/日志.txt", LogWriteMode::increment, LogSizeMode::bytes, 1, 2, true, 3,
                               true};
    const TextLogOptions options{TextLogOptions::TimeFormat::seconds, false, true, true, false};
    const auto original = text_logger("ASCII", options);
    original->set_settings(settings);
    original->set_trigger(&global_trigger_list().running());

    // Going through text makes sure that the restored logger gets what was written down and
    // nothing that lives on in the first configuration.
    PnxConfig written, read;
    original->write_configuration(*written.add_group("logger"));
    read.parse(written.to_text());
    const auto restored = LogFacility::create_from_configuration(*read.get_group("logger"));
    EXPECT_EQ(restored->settings(), settings);
    EXPECT_EQ(dynamic_cast<TextLogFile&>(*restored).options(), options);
    // Compares the pointers: the restored logger has to find the very same trigger object again.
    EXPECT_EQ(restored->trigger(), original->trigger());
}

TEST_F(LogFiles, NumberedNamesSkipExistingFiles)
{
    folder.write("log000.txt", "earlier");
    const auto log = logger("ASCII", {.filename = folder.filePath("log.TXT"), .write_mode = LogWriteMode::increment});
    record(*log, {});
    // The number goes in front of the extension, which comes out in lower case. 000 is taken, so
    // 001 is next.
    EXPECT_EQ(log->path(), folder.filePath("log001.txt"));

    for (int number = 2; number < 1000; ++number)
        folder.write(QString::asprintf("log%03d.txt", number), "");
    // With 002 to 999 filled as well, none of the thousand names is free. Opening has to fail
    // rather than reuse one of them.
    EXPECT_EQ(log->open(), UnableToOpenFile);
    EXPECT_EQ(folder.read("log000.txt"), "earlier");
}

TEST_F(LogFiles, AppendingKeepsEveryRun)
{
    const std::vector first{at(0, can_frame(1, {1})), at(7000, can_frame(2, {2, 2}))};
    const CanFrame second = at(7000, can_frame(3));
    for (const QString format : writable_formats) {
        SCOPED_TRACE(format.toStdString());
        const auto log = logger(format);
        record(*log, first);
        record(*log, {second});

        auto replayed = replay(log->filename());
        // A finished mdf file is not appended to; its second run goes to a file of its own, so
        // both files are read here. For the other formats the path stays the given name.
        EXPECT_EQ(log->path() != log->filename(), format == "Binary (mdf)");
        if (log->path() != log->filename())
            std::ranges::copy(replay(log->path()), std::back_inserter(replayed));
        EXPECT_EQ(replayed, texts_of({first[0], first[1], second}));
    }
}

TEST_F(LogFiles, TextLinesStayWholeAcrossWriteBlocksFlushesAndAppendedRuns)
{
    // Lines of every length, a flush now and then at any place in a block, and a second run that starts where the
    // first one left the file, or one that empties it; each run fills several blocks.
    std::vector<CanFrame> frames;
    for (uint32_t index = 0; index < 36'000; ++index) {
        const std::vector<uint8_t> data(index % 9, uint8_t(index));
        // The time advances by 1 ms per frame and by another 1000 ms at every 997th: frame 996
        // lies at 996 ms, frame 997 at 1997 ms. As 997 and the 9 data lengths share no factor, the
        // gaps fall behind lines of differing length.
        frames.push_back(at(int64_t(index + index / 997 * 1000) * 1000, can_frame(index % 0x800, data)));
    }
    const auto middle = frames.begin() + 23'456;
    for (const QString format : {"ASCII", "ASCII (Vector)"}) {
        SCOPED_TRACE(format.toStdString());
        const auto log = logger(format);
        record(*log, {frames.begin(), middle});
        record(*log, {middle, frames.end()});
        EXPECT_EQ(replay(log->path()), texts_of(frames));
        const auto emptying = logger(format, {.write_mode = LogWriteMode::overwrite});
        record(*emptying, {middle, frames.end()});
        record(*emptying, {frames.begin(), middle});
        // Only the later run may be left, as the second open empties the file.
        EXPECT_EQ(replay(emptying->path()), texts_of({frames.begin(), middle}));
    }
}

TEST_F(LogFiles, TwoLoggersThatAppendToOneFileLoseNothing)
{
    const auto first = logger("ASCII (Vector)");
    ASSERT_EQ(first->open(), Success);
    first->set_stopped(false);
    // This logger opens, writes and closes while the first one still has the file open. The first
    // must then write behind that frame and not over it, which gives 1 + 10 frames.
    record(*logger("ASCII (Vector)"), {can_frame(1)});
    for (int count = 0; count < 10; ++count)
        first->log_message(can_frame(2));
    ASSERT_EQ(first->close(), Success);
    EXPECT_EQ(replay(first->path()).size(), 11u);
}

TEST_F(LogFiles, TwoLoggersThatAppendToOneFileKeepEachOthersLinesWhole)
{
    // Both write many blocks, in turns: each write to the file must end at a line end, or the other one's lines land
    // in the middle of a line.
    for (const auto& [format, name] : {std::pair("ASCII", "shared.txt"), std::pair("ASCII (Vector)", "shared.asc")}) {
        SCOPED_TRACE(format);
        const QString path = folder.filePath(name);
        const std::array loggers{logger(format, {.filename = path}), logger(format, {.filename = path})};
        for (const auto& log : loggers) {
            ASSERT_EQ(log->open(), Success);
            log->set_stopped(false);
        }
        std::vector<CanFrame> frames;
        for (uint32_t index = 0; index < 30'000; ++index) {
            // Identifier 1 belongs to one logger and 2 to the other, and the length of the data
            // varies so that lines end at shifting places in a block.
            frames.push_back(can_frame(1 + index % 2, std::vector<uint8_t>(index % 9, uint8_t(index))));
            ASSERT_EQ(loggers[index % 2]->log_message(frames.back()), Success);
        }
        for (const auto& log : loggers)
            ASSERT_EQ(log->close(), Success);
        auto found = replay(path);
        auto expected = texts_of(frames);
        // Whose block reaches the file first is not laid down, so the comparison ignores the order
        // but still notices lost, doubled or damaged lines.
        std::ranges::sort(found);
        std::ranges::sort(expected);
        EXPECT_EQ(found, expected);
    }
}

TEST_F(LogFiles, ARunBehindACutOneIsNotLost)
{
    folder.write("run.zbl", "\x16\x02\x08");
    // The cut file ends inside a line, without a line end, and its times are relative. The new
    // frame must neither be glued to that line nor have its time added to the old run's: it comes
    // back at 0.
    folder.write("run.asc", "base hex timestamps relative\n 1.0 1 5 Rx d 0\n 2.0 1 ");
    for (const QString format : {"ZEL-BINARY", "ASCII (Vector)"}) {
        const auto log = logger(format);
        record(*log, {can_frame(9)});
        EXPECT_EQ(replay(log->path()).back(), "0 ch0 9 f0 []");
    }
    // The cut binary file stays as it was, so the new run must have gone to another path.
    EXPECT_EQ(folder.read("run.zbl"), "\x16\x02\x08");
}

TEST_F(LogFiles, OnlyFilesWithoutAnyFrameAreDeleted)
{
    for (const QString format : writable_formats) {
        SCOPED_TRACE(format.toStdString());
        const auto log = logger(format, {.delete_empty_files = true});
        record(*log, {});
        EXPECT_FALSE(QFile::exists(log->filename()));
        record(*log, {can_frame(1)});
        // An empty run behind one with a frame must not take the earlier frame with it.
        record(*log, {});
        EXPECT_EQ(replay(log->filename()).size(), 1u);
    }
    // One file for each format. The mdf logger puts its empty last run into a separate file, and
    // that one has to be gone too.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(LogFiles, ReadOnlyFormatsRefuseToWrite)
{
    for (const QString format : {"Vector BLF", "Memorator", "Memorator2"})
        EXPECT_EQ(logger(format)->open(), NotImplemented);
    // The refusal must come before a file is created.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(LogFiles, ALimitEndsTheLog)
{
    const struct {
        LogSizeMode mode;
        const char* reason;
    } cases[] = {
        {LogSizeMode::messages, "Logging to file stopped; max number of messages reached!\n"},
        {LogSizeMode::bytes, "Logging to file stopped; max file size reached!\n"},
    };
    for (const auto& c : cases) {
        // The header alone is longer than 100 bytes, yet the first frame passes, so the limit
        // counts the frame lines. One line stays below 100 bytes and two exceed it, which makes
        // both cases end at the second frame.
        const auto log = logger(
            "ASCII", {.write_mode = LogWriteMode::overwrite, .size_mode = c.mode, .max_messages = 2, .max_bytes = 100});
        ASSERT_EQ(log->open(), Success);
        log->set_stopped(false);
        EXPECT_EQ(log->log_message(can_frame(1)), Success);
        EXPECT_EQ(log->stop_reason_text(), "");
        // The frame that reaches the limit is still written, although the call reports
        // LimitReached; the third one is dropped.
        EXPECT_EQ(log->log_message(can_frame(2)), LimitReached);
        EXPECT_EQ(log->log_message(can_frame(3)), LimitReached);
        EXPECT_EQ(log->stop_reason_text(), c.reason);
        log->close();
        EXPECT_THAT(events_in(log->path()), ElementsAre("1", "2", "Log-File Limit reached"));
    }
}

TEST_F(LogFiles, AFullDiskIsAlwaysReported)
{
    for (const QString format : writable_formats) {
        SCOPED_TRACE(format.toStdString());
        // Every write to this Linux device fails for lack of space. Opening must already notice
        // that, so the start of the file cannot just wait in a buffer.
        EXPECT_EQ(logger(format, {.filename = "/dev/full"})->open(), WriteError);

        // The first case fails only in the final flush, the second on a quiet bus, the third on a busy one.
        for (const auto& [count, gap_us] : {std::pair(100, 0), std::pair(100, 100'000), std::pair(10'000, 0)}) {
            // Large enough for what open writes, since that has to succeed, but too small for 100
            // frames.
            const test_support::FileSizeLimit limit(1000);
            const auto log = logger(format, {.write_mode = LogWriteMode::overwrite});
            ASSERT_EQ(log->open(), Success);
            log->set_stopped(false);
            for (int index = 0; index < count; ++index)
                log->log_message(at(index * gap_us, can_frame(1)));
            // With 100 frames at one moment the data is still buffered and no error is known yet,
            // so close has to report it. In the other two cases the log must have stopped before
            // that.
            EXPECT_EQ(log->stop_reason_text().isEmpty(), count == 100 && gap_us == 0);
            EXPECT_EQ(log->close(), WriteError);
            EXPECT_EQ(log->stop_reason_text(), "Logging to file stopped due to write error; the disc may be full!\n");
        }
    }
}

struct TriggeredLog : LogTest {
    // Opens a log that waits for the fixture's trigger. Trigger and interface are set before open,
    // so a trigger that is already set can start the log at once.
    std::unique_ptr<LogFile> open(uint32_t pretrigger_count, const QString& format = "ASCII")
    {
        auto log =
            logger(format, {.active = true, .max_pretrigger_messages = pretrigger_count, .enable_trigger = true});
        log->set_trigger(&trigger);
        log->set_interface(&can);
        EXPECT_EQ(log->open(), Success);
        return log;
    }

    /// Plays a letter as a frame of that identifier, "+" by setting the trigger and "-" by resetting it.
    QString play(uint32_t pretrigger_count, std::string_view steps)
    {
        const auto log = open(pretrigger_count);
        for (const char step : steps) {
            if (step == '+' || step == '-')
                trigger.apply(step == '+' ? ZelTriggerAction::set : ZelTriggerAction::reset);
            else
                log->log_message(can_frame(uint32_t(step - 'a' + 0xa)));
        }
        // Adds the closing marker "Measurement STOPPED", for which the file must still be open.
        log->measurement_stopped();
        log->close();
        return events_in(log->path()).join('|');
    }

    test_support::CanRig rig;
    // Initialized from rig, which therefore has to be declared first.
    ZelCanIf& can = rig.add();
    ZelTrigger trigger{"Go"};
};

TEST_F(TriggeredLog, HoldsTheLastFramesBeforeEachTrigger)
{
    // With room for two, a and b are pushed out by c and d. The hold starts afresh after the
    // reset, so a gives way to b and f. The last "+" has no frame behind it, and the held frames
    // are written all the same.
    EXPECT_EQ(
        play(2, "abcd+e-abf+"),
        "Logging STARTED|Dumping Pre-Trigger Events ....|c|d|Logging Post-Trigger Events ....|e|Logging STOPPED|"
        "Logging STARTED|Dumping Pre-Trigger Events ....|b|f|Logging Post-Trigger Events ....|Measurement STOPPED");
}

TEST_F(TriggeredLog, ChangesBetweenTwoFramesKeepTheirOrder)
{
    // With nothing held back, a, d and e are lost and no dump markers appear. Both "-+" and "+-"
    // must leave their two markers, although the trigger ends up where it was before.
    EXPECT_EQ(play(0, "a+b-+c-d+-e"), "Logging STARTED|b|Logging STOPPED|Logging STARTED|c|Logging STOPPED|"
                                      "Logging STARTED|Logging STOPPED|Measurement STOPPED");
}

TEST_F(TriggeredLog, MarkersKeepTheirPlaceAmongFramesThatFillManyBlocks)
{
    // Each run of frames fills the file's write blocks several times over, and the markers fall anywhere in them.
    const std::size_t run = 3000;
    // The runs of a and c fall into times when the trigger is not set and must leave no trace.
    const std::string steps =
        std::string(run, 'a') + '+' + std::string(run, 'b') + '-' + std::string(run, 'c') + '+' + std::string(run, 'd');
    QStringList expected{"Logging STARTED"};
    for (std::size_t i = 0; i < run; ++i)
        expected << "b";
    expected << "Logging STOPPED"
             << "Logging STARTED";
    for (std::size_t i = 0; i < run; ++i)
        expected << "d";
    expected << "Measurement STOPPED";
    EXPECT_EQ(play(0, steps), expected.join('|'));
}

TEST_F(TriggeredLog, StartsAtOnceWhenTheTriggerIsSetAlready)
{
    trigger.set();
    EXPECT_EQ(play(2, "a-b"), "Logging STARTED|a|Logging STOPPED|Measurement STOPPED");
}

TEST_F(TriggeredLog, FramesBeforeASilenceReachTheFileWhileItIsOpen)
{
    ASSERT_TRUE(rig.start());
    for (const QString format : writable_formats) {
        SCOPED_TRACE(format.toStdString());
        // The previous round left the trigger set. It has to be off so that the first frame is
        // held back and not written straight away.
        trigger.reset();
        const auto log = open(2, format);
        const auto file_holds = [&](std::size_t count) {
            return test_support::wait_until([&] { return replay(log->path()).size() == count; });
        };
        log->log_message(can_frame(1));
        trigger.set();
        // Setting the trigger must be enough to bring the held frame into the file, without a
        // second frame to push it. The file is polled because this need not have happened when set
        // returns.
        EXPECT_TRUE(file_holds(1));
        log->log_message(can_frame(2));
        log->request_flush();
        EXPECT_TRUE(file_holds(2));
    }
    rig.stop();
}

TEST_F(TriggeredLog, FramesAllocateNothing)
{
    for (const QString format : writable_formats) {
        const auto log = open(5000, format);
        // Built before the count is taken, as its data may allocate. What open reserves for the
        // 5000 held frames is left out for the same reason.
        const CanFrame frame = can_frame(0x123, std::vector<uint8_t>(64));
        const std::size_t before = test_support::allocation_count();
        for (int index = 0; index < 30'000; ++index) {
            // The first 20'000 frames go round the store of 5000 several times. Frame 20'000 then
            // starts the log, so holding, dumping and plain writing are all covered.
            log->set_stopped(index < 20'000);
            log->log_message(frame);
        }
        EXPECT_EQ(test_support::allocation_count(), before) << format.toStdString();
    }
}

TEST_F(TriggeredLog, LosesNothingOfABusyBusWhileTheTriggerFlickers)
{
    constexpr int burst = 500;
    constexpr int frame_count = 200 * burst;
    ZelCanIf& sender = rig.add();
    // The hold has room for every frame of the test, so none can be pushed out however long the
    // trigger stays off.
    const auto log = open(frame_count, "ASCII (Vector)");
    LoggingReceiver receiver(*log);
    can.add_receiver(&receiver);
    ASSERT_TRUE(rig.start());

    std::jthread flicker([&](const std::stop_token& stop) {
        for (; !stop.stop_requested(); std::this_thread::yield())
            trigger.toggle();
    });
    for (int sent = 0; sent < frame_count;) {
        for (int index = 0; index < burst; ++index)
            ASSERT_EQ(sender.send_message(can_frame(uint32_t(sent++), {}, CANMSG_FLAG_EXT_ID)), 0);
        ASSERT_TRUE(
            test_support::wait_until([&] { return log->stop_reason_text().isEmpty() && receiver.count == sent; }));
    }
    // Assigning an empty jthread asks the old one to stop and joins it. No toggle can follow, and
    // the set below is final.
    flicker = {};
    trigger.set();
    // Frames may still be held back here. If the start had to wait for another frame, they would
    // be missing at the end.
    EXPECT_TRUE(test_support::wait_until([&] { return !log->is_stopped(); })); // without a further frame
    rig.stop();
    can.remove_receiver(&receiver);
    log->measurement_stopped();
    ASSERT_EQ(log->close(), Success);

    const auto frames = replay(log->path());
    ASSERT_EQ(frames.size(), std::size_t(frame_count));
    // Checks order and completeness at once: the frame at each place must carry that place as its
    // identifier. The time in front varies and is not compared.
    for (std::size_t index = 0; index < frames.size(); ++index)
        ASSERT_THAT(frames[index], testing::EndsWith(QString::asprintf(" %zx f4 []", index).toStdString()));
}

} // namespace
} // namespace log_test
