// Scripts on their real-time threads.

#include "interfaces/runtime_events.h"
#include "support/gui.h"
#include "support/script_test.h"

#include <QElapsedTimer>
#include <QFile>

using test_support::wait_until;
using StartResult = ZelMeasurement::StartResult;

namespace {

// Members are destroyed in reverse order, so the measurement goes before the interface it runs,
// and both go before the host in the base class.
class ScriptMeasurement : public test_support::ScriptTest {
protected:
    bool wait_for_log(const QString& text)
    {
        return wait_until([&] { return host.logged(text); });
    }

    // Sets the modification time explicitly, so a changed script is noticed without waiting for
    // the file system clock to move on. Append mode leaves the content as it is.
    void touch_script(int seconds_ahead)
    {
        QFile file(interface.script_file());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.setFileTime(QDateTime::currentDateTime().addSecs(seconds_ahead), QFile::FileModificationTime);
    }

    test_support::FakeInterface interface {
        host
    };
    ZelMeasurement measurement{host};
};

TEST_F(ScriptMeasurement, TimersFollowTheClockFromZeroInEveryMeasurement)
{
    // The init hook arms the first expiry and each expiry arms the next, so the 200th one prints
    // the end no earlier than 200 * 10 = 2000 ms.
    ASSERT_EQ(compile(interface, R"(
        variables { msTimer tick; int count = 0; }
        init { printf("begin %d\n", getSimulationTime()); setTimer(tick, 10); }
        on timer tick {
            if (++count < 200) setTimer(tick, 10);
            else printf("end %d\n", getSimulationTime());
        }
    )"),
              0)
        << host.log().toStdString();

    // The second round also shows that script variables start afresh: a count left at 200 would
    // print the end at the first expiry, far below 2000.
    for (const bool no_timebase : {false, true}) {
        SCOPED_TRACE(no_timebase);
        const test_support::ScopedStartupOptions timebase({.no_realtime = true, .no_timebase = no_timebase});
        host.clear_log();
        QElapsedTimer clock;
        // Started before the measurement, so the script's clock, which begins at 0 later, cannot
        // get ahead of it. The 1 ms added below allows for rounding.
        clock.start();
        ASSERT_EQ(measurement.start(), StartResult::started);
        ASSERT_TRUE(wait_for_log("end "));
        const qint64 elapsed = clock.elapsed();
        measurement.stop();

        EXPECT_EQ(printed(interface).front(), "begin 0");
        const int end = std::stoi(printed(interface).back().substr(4));
        EXPECT_GE(end, 2000);
        EXPECT_LE(end, elapsed + 1);
        // The elapsed time includes the start-up and the wait for the log, so this bound is loose.
        // It catches a script clock that runs much too slowly.
        EXPECT_GE(end, elapsed / 2);
    }
}

TEST_F(ScriptMeasurement, AnEndlessLoopIsReportedWithItsLineAndAsksForTheStop)
{
    const QByteArray head = "variables { msTimer t; }\non start { setTimer(t, 1); }\non timer t {";
    ASSERT_EQ(compile(interface, head + QByteArray(9, '\n') + "while (1) {}\nprintf(\"behind\\n\");\n}\n"), 0);
    ASSERT_EQ(measurement.start(), StartResult::started);
    ASSERT_TRUE(wait_until([&] { return !host.events<ZelStopMeasurementEvent>().empty(); }));
    measurement.stop();
    // The pattern has to match the whole text. As it is compared with the last printed line, it
    // also shows that nothing was printed behind the loop.
    EXPECT_THAT(printed(interface).back(), testing::MatchesRegex("Error: Too many cylces.* @[0-9]+, line 12"));
}

TEST_F(ScriptMeasurement, HooksThatKeepQueueingEachOtherDoNotHoldUpTheStop)
{
    // Each run of the envvar hook changes its own variable and so queues the next run. The text
    // appears at 1000 while the chain goes on, so the stop meets a queue that never empties.
    ASSERT_EQ(compile(interface, R"(
        envvar { int ball; }
        on start { putValue(ball, 1); }
        on envvar ball { putValue(ball, getValue(ball) + 1); if (getValue(ball) == 1000) printf("rolling\n"); }
    )"),
              0)
        << host.log().toStdString();
    ASSERT_EQ(measurement.start(), StartResult::started);
    ASSERT_TRUE(wait_for_log("rolling"));
    measurement.stop();
    EXPECT_FALSE(measurement.is_running());
}

TEST_F(ScriptMeasurement, AHookThatKeepsResettingItsCycleCounterEndsWhenTheStopIsOverdue)
{
    ASSERT_EQ(compile(interface, R"(
        variables { int i; }
        on start {
            for (i = 0; i < 300000; i++) resetCycleCounter();
            printf("beyond the limit\n");
            while (1) resetCycleCounter();
        }
    )"),
              0)
        << host.log().toStdString();
    // With so short a wait, stop() may return while the hook is still running, which is why the
    // end is polled for below. The second round shows that a new start works after a hook was
    // ended by force.
    interface.set_stop_wait(std::chrono::milliseconds(1));
    for (int round = 0; round < 2; ++round) {
        host.clear_log();
        ASSERT_EQ(measurement.start(), StartResult::started);
        ASSERT_TRUE(wait_for_log("beyond the limit"));
        measurement.stop();
        ASSERT_TRUE(wait_until([&] { return !measurement.is_running(); }));
        EXPECT_TRUE(host.logged("line 6"));
    }
}

TEST_F(ScriptMeasurement, TheStopEndsASleepingHookButNotThePausesOfTheInitAndStopHooks)
{
    // All three hooks pause, but the start hook alone is to be cut short. The text behind its long
    // sleep would show that the sleep had returned to the script.
    ASSERT_EQ(compile(interface, R"(
        init { sleep_1ms(1); printf("ready\n"); }
        on start { sleep_1ms(1); printf("asleep\n"); sleep(2000000000); printf("awake\n"); }
        stop { sleep_1ms(1); printf("done\n"); }
    )"),
              0)
        << host.log().toStdString();
    for (int round = 0; round < 2; ++round) {
        host.clear_log();
        ASSERT_EQ(measurement.start(), StartResult::started);
        ASSERT_TRUE(wait_for_log("asleep"));
        measurement.stop();
        EXPECT_FALSE(measurement.is_running());
        EXPECT_THAT(printed(interface), testing::IsSupersetOf({"ready", "asleep", "done"}));
        EXPECT_FALSE(host.logged("awake"));
    }
    // Ending a sleeping hook is no script error, so unlike an endless loop it must not ask for a
    // stop.
    EXPECT_TRUE(host.events<ZelStopMeasurementEvent>().empty());
}

TEST_F(ScriptMeasurement, AMissingScriptFailsEveryStartUntilItIsBack)
{
    // The failed load still keeps the path, so the later start finds the file without another
    // load_script().
    EXPECT_EQ(interface.load_script(folder.filePath("gone.sig")), -1);
    EXPECT_TRUE(host.logged("Unable to open script file '" + folder.filePath("gone.sig") + "'"));
    EXPECT_EQ(measurement.start(), StartResult::reload_failed);
    EXPECT_EQ(measurement.start(), StartResult::reload_failed);

    folder.write("gone.sig", "on start { printf(\"back\\n\"); }");
    EXPECT_EQ(measurement.start(), StartResult::started);
    EXPECT_TRUE(wait_for_log("back"));
}

TEST_F(ScriptMeasurement, AChangedScriptIsReloadedOnlyWithConsent)
{
    ASSERT_EQ(compile(interface, "init { printf(\"old\\n\"); }"), 0);
    folder.write("Fake1.sig", "init { printf(\"new\\n\"); }");
    touch_script(10);

    host.reload_answer = ZelReloadAnswer::cancel;
    EXPECT_EQ(measurement.start(), StartResult::cancelled);
    EXPECT_FALSE(measurement.is_running());

    host.reload_answer = ZelReloadAnswer::no;
    // Two questions in all: one for the cancelled start and one for the first refusal. The second
    // start does not ask again about a change that was already declined.
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(measurement.start(), StartResult::started);
        measurement.stop();
    }
    EXPECT_EQ(host.questions.size(), 2);
    EXPECT_FALSE(host.logged(": new"));

    // Another time than the declined one makes this a new change, so the question comes up again.
    touch_script(20);
    host.reload_answer = ZelReloadAnswer::yes;
    EXPECT_EQ(measurement.start(), StartResult::started);
    EXPECT_TRUE(host.logged(": new"));
}

} // namespace
