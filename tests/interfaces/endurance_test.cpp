/*
 * Starts and stops a measurement about two hundred times while two scripts, a key, a signal and a
 * timer keep it busy. The scripts answer each other's environment variables without end, and three
 * trigger conditions react to the traffic. Every round checks that the parts work while running
 * and are quiet after the stop. At the end the numbers of threads and open files must not have
 * grown.
 */
#include "interfaces/global_accel.h"
#include "interfaces/measurement.h"
#include "interfaces/runtime_events.h"
#include "interfaces/system/system_if.h"
#include "interfaces/triggers/trigger_cond.h"
#include "interfaces/triggers/trigger_list.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "support/gui.h"

#include <QDir>

using namespace test_support;

namespace {

constexpr uint32_t key_a = 'A';

// Each change of pong is answered with a new ping, and the other script does the reverse. The
// timer rearms itself and writes 0 and then 1 to beat, so the condition waiting for 1 is met anew
// each time. The stop handler deliberately raises more work while the measurement is ending.
constexpr char pinging_script[] = R"(
    envvar { int ping; int pong; }
    variables { msTimer t; int count; }
    input (0, sample, event) "beat" {}
    input (10, continuous, polling) "polled" { this = count; }
    on signal "demand" { count = this; }
    on start { setTimer(t, 1); putValue(ping, ++count); }
    on timer t { signalSetValueInt(beat, 0); signalSetValueInt(beat, 1); setTimer(t, 1); }
    on envvar pong { putValue(ping, ++count); }
    on key 'A' { triggerSet(Keyed); triggerReset(Keyed); }
    stop { setTimer(t, 1); putValue(ping, ++count); }
)";

// Its variables are extern: they are the ones that pinging_script declares.
constexpr char ponging_script[] = R"(
    envvar { extern int ping; extern int pong; }
    variables { msTimer t; int count; }
    on start { setTimer(t, 1); putValue(pong, ++count); }
    on timer t { triggerSet(Keyed); triggerReset(Keyed); setTimer(t, 2); }
    on envvar ping { putValue(pong, ++count); }
    stop { setTimer(t, 1); putValue(pong, ++count); }
)";

// The count includes the "." and ".." entries, so it serves only for comparison with another count
// of the same directory.
uint entries_in(const char* directory)
{
    return QDir(directory).count();
}

template <class Data>
void add_condition(ZelTrigger& trigger, ZelTriggerAction action, const Data& data)
{
    // The list receives a clone because the callers pass local objects that end with the
    // constructor.
    global_trigger_cond_list().add(
        {.name = {}, .comment = {}, .action = action, .trigger = &trigger, .data = data.clone()});
}

/// A key sets "Keyed", the signal "beat" toggles "Beating", and a timer sets "Delayed" just after the start.
class Endurance : public testing::Test {
protected:
    Endurance()
    {
        ZelTriggerCondKeyData key;
        key.key = key_a;
        add_condition(global_trigger_list().add("Keyed"), ZelTriggerAction::set, key);

        ZelTriggerCondSignalData beat;
        beat.entries = {{.interface = "Fake1", .signal = "beat", .value = 1}};
        add_condition(global_trigger_list().add("Beating"), ZelTriggerAction::toggle, beat);

        ZelTriggerCondTimerData delay;
        delay.inp_trigger = "Running";
        delay.timeout = 1;
        add_condition(global_trigger_list().add("Delayed"), ZelTriggerAction::set, delay);
    }

    ~Endurance() override
    {
        // Conditions hold pointers to triggers, so they are cleared first. Both lists are global
        // and would otherwise carry over into other tests.
        global_trigger_cond_list().clear();
        global_trigger_list().clear();
    }

    ScopedStartupOptions options;
    TempDir dir;
    FakeHost host;
};

} // namespace

// Most of what this can find, it finds under the sanitizers.
TEST_F(Endurance, ManyStartsAndStopsOfBusyInterfacesLeaveNothingBehind)
{
    // Created first so that it is named Fake1, the interface on which the condition for beat is
    // defined.
    FakeInterface pinging(host);
    FakeInterface ponging(host);
    ZelSystemIf system(&host, &host.notification);
    system.set_active(true);
    ASSERT_EQ(pinging.load_script(dir.write("ping.zts", pinging_script)), 0) << host.log().toStdString();
    ASSERT_EQ(ponging.load_script(dir.write("pong.zts", ponging_script)), 0) << host.log().toStdString();
    ASSERT_EQ(system.reload_files(), 0);

    // Atomic because the counter is changed by a trigger callback while the test thread waits on
    // it.
    std::atomic<int> beats = 0;
    const ZelTriggerConsumer beat_counter(global_trigger_list().find("Beating"), "test", [&](bool) { ++beats; });
    const ZelTrigger& delayed = *global_trigger_list().find("Delayed");
    ZelMeasurement measurement(host);

    const auto measure = [&](bool stop_at_once) {
        // The consumers live for one round only, so the measurement has to be stopped before this
        // scope ends.
        RecordingConsumer variable(system.signal_list().find("EnvVar.pong"));
        RecordingConsumer polled(pinging.signal_list().find("polled"));
        RecordingConsumer demand(pinging.signal_list().find("demand"));
        EXPECT_EQ(system.register_signal_consumer(&variable), 0);
        EXPECT_EQ(pinging.register_signal_consumer(&polled), 0);
        EXPECT_EQ(pinging.register_signal_consumer(&demand), 0);

        EXPECT_EQ(measurement.start(), ZelMeasurement::StartResult::started);
        const int beats_before = beats;
        EXPECT_TRUE(global_accel().dispatch(key_a));
        EXPECT_EQ(pinging.write_signal(demand.signal(), ZelSignalValue(beats_before)), 0);
        // With stop_at_once the wait is skipped and the stop meets a start whose work has hardly
        // begun; otherwise a beat, the delayed trigger and a value of pong must all have been
        // seen.
        EXPECT_TRUE(stop_at_once ||
                    wait_until([&] { return beats > beats_before && delayed.is_set() && !variable.values().empty(); }));
        measurement.stop();

        EXPECT_FALSE(measurement.is_running());
        // The key was accepted during the run and must find no taker afterwards.
        EXPECT_FALSE(global_accel().dispatch(key_a));
        EXPECT_FALSE(global_trigger_list().running().is_set());
    };

    // A first full round creates whatever is set up once and then kept, so the counts below do not
    // mistake it for growth.
    measure(false);
    const uint threads = entries_in("/proc/self/task");
    const uint descriptors = entries_in("/proc/self/fd");
    // Even rounds stop at once and odd ones wait for traffic; the first failure ends the loop.
    for (int round = 0; round < 200 && !HasFailure(); ++round)
        measure(round % 2 == 0);

    // An ended thread can stay listed for a moment, hence the wait.
    EXPECT_TRUE(wait_until([&] { return entries_in("/proc/self/task") <= threads; }));
    EXPECT_EQ(entries_in("/proc/self/fd"), descriptors);
    EXPECT_TRUE(host.events<ZelStopMeasurementEvent>().empty());
    EXPECT_EQ(host.log(ZelLogLevel::error), "");
}
