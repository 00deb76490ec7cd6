/*
 * Tests the order in which a measurement starts and stops its interfaces, and what happens when a
 * step fails, a thread hangs or a stop comes too early. Fake participants append each step to a
 * journal shared with the measurement's own signals, so one line of text shows the whole sequence.
 * Other tests cover the measurement clock, work queued for real-time threads, timers and the
 * process priority. The hooks let a test run code inside a participant's start or stop.
 */
#include "interfaces/measurement.h"
#include "interfaces/measurement_time.h"
#include "interfaces/rt_job.h"
#include "platform/scheduling.h"
#include "support/fake_interface.h"
#include "support/gui.h"

#include <gmock/gmock.h>

#include <latch>
#include <thread>

using namespace test_support;
using namespace std::chrono_literals;
using StartResult = ZelMeasurement::StartResult;

namespace {

/// Writes each measurement step into a common journal, as the step's name followed by its own.
class Participant : public FakeInterface {
public:
    Participant(FakeHost& host, QStringList& journal, const QString& name, int level = 0)
        : FakeInterface(host, name, level), journal_(journal)
    {
    }

    // Return value for each step by name; a step without an entry returns 0, which means success.
    std::map<QString, int> results;
    bool own_thread = true;
    std::function<void()> in_start_hooks = [] {};
    std::function<void()> in_stop_hooks = [] {};

    bool has_own_thread() const override { return own_thread; }
    int check_files_changed() override { return note("check"); }
    // The journal shows a different word if the timer wheel is not there yet when the init hooks
    // run.
    int run_init_hooks() override { return note(timer_wheel() ? "init" : "init-without-wheel"); }
    int start_measurement() override { return FakeInterface::start_measurement() + note("open"); }
    int startup() override { return note("startup"); }
    int start_thread() override { return FakeInterface::start_thread() + note("thread"); }
    // A stop that fails in the base class leaves no entry, so the journal names only interfaces
    // that have really stopped.
    int stop() override { return FakeInterface::stop() != 0 ? -1 : note("stop"); }

protected:
    int run_start_hooks() override
    {
        in_start_hooks();
        return 0;
    }
    int run_stop_hooks() override
    {
        in_stop_hooks();
        return 0;
    }

private:
    // The entry is made before the result is looked up, so failing steps appear in the journal
    // too.
    int note(const QString& step)
    {
        journal_.append(step + type_name());
        return results[step];
    }

    QStringList& journal_;
};

class Measurement : public testing::Test {
protected:
    Measurement()
    {
        // The comma operator records the call and then returns -1; a measurement starts in spite
        // of that result.
        registry.append({.name = "Fake", .enumerate = [this] { return journal.append("enumerate"), -1; }});
        note_signal(&ZelMeasurement::prepare_automatic_update, "PREPARE");
        note_signal(&ZelMeasurement::start_automatic_update, "START");
        note_signal(&ZelMeasurement::stop_automatic_update, "STOP");
    }

    void note_signal(void (ZelMeasurement::*signal)(), const char* text)
    {
        QObject::connect(&measurement, signal, [this, text] { journal.append(text); });
    }

    // Empties the journal as it reads it, so each check sees only the steps since the last one.
    QString take_journal() { return std::exchange(journal, {}).join(' '); }

    ScopedStartupOptions options;
    FakeHost host;
    QStringList journal;
    ZelSignalIfRegistry registry;
    // Declared after the host and the registry it refers to, and therefore destroyed before them.
    ZelMeasurement measurement{host, registry};
};

} // namespace

// Levels run upwards on start, so B and C at 0 come before A at 100, and downwards on stop. Within
// a level the order of creation holds both ways. The inactive interface takes no part at all,
// while those at levels 999 and -1 have their files checked but are never started; of these two
// only N is stopped.
TEST_F(Measurement, StartsLevelByLevelAndStopsInReverse)
{
    Participant a(host, journal, "A", 100);
    Participant b(host, journal, "B");
    Participant c(host, journal, "C");
    Participant inactive(host, journal, "I");
    Participant never_started(host, journal, "N", 999);
    Participant negative(host, journal, "X", -1);
    inactive.set_active(false);
    b.own_thread = false;

    EXPECT_EQ(measurement.start(), StartResult::started);
    // The refused second start leaves no trace in the journal, not even a second "enumerate".
    EXPECT_EQ(measurement.start(), StartResult::already_running);
    EXPECT_EQ(take_journal(), "enumerate checkA checkB checkC checkN checkX initB initC initA PREPARE "
                              "openB openC openA startupB startupC startupA threadB threadC threadA START");
    // B comes first but has no thread of its own, so C is the primary one.
    EXPECT_EQ(std::tuple(a.is_primary(), b.is_primary(), c.is_primary()), std::tuple(false, false, true));
    EXPECT_FALSE(b.is_thread_running());

    measurement.stop();
    measurement.stop();
    EXPECT_EQ(take_journal(), "stopN stopA stopB stopC STOP");
    EXPECT_FALSE(measurement.is_running());
}

TEST_F(Measurement, UndoesAFailedStartBeforeAnyThreadRuns)
{
    Participant a(host, journal, "A");
    Participant b(host, journal, "B", 1);
    for (const char* failing_step : {"open", "startup"}) {
        a.results = {{failing_step, -1}};
        EXPECT_EQ(measurement.start(), StartResult::interface_failed);
        // A fails, yet B still goes through the same step, and a failed open is still followed by
        // startup. The failure takes effect before the threads, so neither "thread" nor START
        // appears, but STOP does.
        EXPECT_EQ(take_journal(),
                  "enumerate checkA checkB initA initB PREPARE openA openB startupA startupB stopB stopA STOP");
        EXPECT_FALSE(measurement.is_running());
    }
    EXPECT_TRUE(host.logged(": measurement started.\n"));
    EXPECT_TRUE(host.logged(": measurement stopped.\n"));
}

TEST_F(Measurement, DoesNotBeginWhenTheFileCheckFailsOrIsCancelled)
{
    Participant a(host, journal, "A");
    Participant b(host, journal, "B");
    // A positive answer cancels and a negative one is a failed reload. The log is not cleared
    // between cases, so the one that writes to it has to come last.
    const struct {
        int answer;
        bool remote;
        StartResult result;
        const char* log;
    } cases[] = {
        {1, true, StartResult::cancelled, ""},
        {-1, false, StartResult::reload_failed, ""},
        {-1, true, StartResult::reload_failed, "Start failed !\n"},
    };
    for (const auto& c : cases) {
        a.results["check"] = c.answer;
        host.remote_controlled = c.remote;
        EXPECT_EQ(measurement.start(), c.result);
        // The first answer other than 0 ends the check, so B is not asked.
        EXPECT_EQ(take_journal(), "enumerate checkA");
        EXPECT_EQ(host.log(), c.log);
    }
}

TEST_F(Measurement, TimeFollowsTheClockFromZeroWithEveryTimebase)
{
    FakeInterface interface(host);
    const ZelStartupOptions variants[] = {
        {.no_realtime = true},
        {.no_realtime = true, .no_timebase = true},
        {.no_realtime = true, .use_timer_cpu = true},
    };
    for (const ZelStartupOptions& variant : variants) {
        const ScopedStartupOptions scoped(variant);
        // Without this the timebase message of an earlier round would still be found in the round
        // that must not write it.
        host.clear_log();
        measurement.start();
        EXPECT_TRUE(wait_until([] { return get_measurement_time().to_milliseconds() >= 100; }));
        measurement.stop();

        const ZelTimestamp elapsed = current_time() - measurement_start_time();
        // Measurement time may lag behind the clock but not run ahead of it; the extra millisecond
        // allows for rounding.
        EXPECT_LE(get_measurement_time().to_milliseconds(), elapsed.to_milliseconds() + 1);
        EXPECT_EQ(host.logged("Using MARVOLIN Driver as timebase\n"), !variant.no_timebase);
    }
}

TEST_F(Measurement, KeepsWorkQueuedForAThreadThatStartsLater)
{
    Participant early(host, journal, "A");
    Participant late(host, journal, "B", 1);
    std::atomic<int> runs = 0;
    ZelRtJob stale([&] { runs += 100; });
    ZelRtJob fresh([&] { ++runs; });
    // Queued before the start, this job must be dropped: if it ran, the total would be at least
    // 100 and not 1.
    late.queue_rt_job(stale);
    // Queued by the thread at level 0 while the one at level 1 may not be running yet; this job
    // must be kept.
    early.in_start_hooks = [&] { late.queue_rt_job(fresh); };

    measurement.start();
    EXPECT_TRUE(wait_until([&] { return runs > 0; }));
    measurement.stop();
    EXPECT_EQ(runs, 1);
}

TEST_F(Measurement, AnInterfaceWithoutAThreadHasItsWorkDoneByAnotherOnes)
{
    Participant passenger(host, journal, "P");
    Participant carrier(host, journal, "C");
    std::vector<std::thread::id> threads;
    std::atomic<int> jobs_done = 0;
    const auto note_thread = [&] { threads.push_back(std::this_thread::get_id()); };
    ZelRtJob job([&] {
        note_thread();
        ++jobs_done;
    });
    passenger.own_thread = false;
    carrier.in_start_hooks = passenger.in_start_hooks = passenger.in_stop_hooks = note_thread;
    // This signal comes after the init steps and before any thread starts, so the job and the
    // choice of carrier are in place when the threads begin. It is emitted on every start, and
    // both are set again in the second round.
    QObject::connect(&measurement, &ZelMeasurement::prepare_automatic_update, [&] {
        passenger.queue_rt_job(job);
        passenger.run_on_thread_of(carrier);
    });

    for (int round = 0; round < 2; ++round) {
        threads.clear();
        jobs_done = 0;
        measurement.start();
        EXPECT_TRUE(wait_until([&] { return jobs_done == 1; }));
        passenger.queue_rt_job(job);
        EXPECT_TRUE(wait_until([&] { return jobs_done == 2; }));
        measurement.stop();

        // Two start hooks, two runs of the job and one stop hook make five entries, and all must
        // carry the same thread id.
        ASSERT_EQ(threads.size(), 5U);
        EXPECT_THAT(threads, testing::Each(threads.front()));
    }
}

TEST_F(Measurement, LeavesNoTimerOfAnInterfaceThatStopsAfterThePrimaryOne)
{
    Participant primary(host, journal, "A");
    Participant other(host, journal, "B");
    ZelCallbackTimer timer([] {});
    // B stops after A, the primary one, so this timer is added when the primary interface has
    // already finished.
    other.in_stop_hooks = [&] { other.timer_wheel()->add_timer(timer, 10); };

    measurement.start();
    measurement.stop();
    EXPECT_FALSE(timer.is_armed());
}

TEST_F(Measurement, FreesNothingAndRefusesAStartUntilAStuckThreadHasEnded)
{
    Participant below(host, journal, "A");
    Participant stuck(host, journal, "B", 1);
    std::latch released(1);
    stuck.in_start_hooks = [&] { released.wait(); };
    // Keeps the wait for the hanging thread short, so that stop() gives up quickly.
    stuck.set_stop_wait(1ms);
    RecordingConsumer consumer(&stuck.add_signal("speed"));
    stuck.register_signal_consumer(&consumer);

    measurement.start();
    take_journal();
    measurement.stop();
    EXPECT_TRUE(host.log(ZelLogLevel::error).startsWith("Error in B 1: The real-time thread does not stop."));
    EXPECT_TRUE(measurement.is_running());
    EXPECT_EQ(measurement.start(), StartResult::already_running);
    // While the thread still exists it could use the consumer, so the registration must stay in
    // place.
    EXPECT_NE(consumer.signal()->registration(), nullptr);
    EXPECT_FALSE(below.is_thread_running());
    EXPECT_EQ(take_journal(), "");

    released.count_down();
    // No second call of stop() is made: once the thread has ended, the pending stop completes by
    // itself.
    EXPECT_TRUE(wait_until([&] { return !measurement.is_running(); }));
    EXPECT_EQ(take_journal(), "stopB stopA STOP");
    EXPECT_EQ(consumer.signal()->registration(), nullptr);
}

TEST_F(Measurement, CompletesAStartBeforeAStopThatArrivesInItsMiddle)
{
    Participant a(host, journal, "A");
    // The stop arrives between init and open; the remaining start steps still run, and only then
    // does the stop follow.
    QObject::connect(&measurement, &ZelMeasurement::prepare_automatic_update, [&] { measurement.stop(); });
    measurement.start();
    EXPECT_EQ(take_journal(), "enumerate checkA initA PREPARE openA startupA threadA START stopA STOP");
}

TEST_F(Measurement, RaisesThePriorityOrSaysWhyNotAndRestoresIt)
{
    // Default options replace those of the fixture for this test.
    const ScopedStartupOptions realtime(ZelStartupOptions{});
    const int former = platform::process_priority();

    ASSERT_EQ(measurement.start({.moderate_priority = true, .lock_memory = true}), StartResult::started);
    // The system may refuse a higher priority, depending on the user's rights. Both outcomes pass:
    // a logged refusal with the priority unchanged, or the raised priority without one.
    const bool refused = host.logged("SetPriorityClass() failed\n");
    EXPECT_EQ(platform::process_priority(), refused ? former : platform::above_normal_process_priority);
    measurement.stop();
    EXPECT_EQ(platform::process_priority(), former);
}
