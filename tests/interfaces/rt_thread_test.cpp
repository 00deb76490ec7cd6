#include "base/timer_wheel.h"
#include "interfaces/late_tick_guard.h"
#include "interfaces/measurement_time.h"
#include "interfaces/rt_job.h"
#include "interfaces/runtime_events.h"
#include "interfaces/wheel_driver.h"
#include "support/fake_interface.h"
#include "support/gui.h"

#include <gmock/gmock.h>

#include <latch>

using namespace test_support;
using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

/// An interface whose steps on the real-time thread a test supplies.
class Target : public FakeInterface {
public:
    using FakeInterface::FakeInterface;

    std::function<int(const QString& signal_name)> on_read;
    std::function<int(const QString& signal_name, int value)> on_write;
    std::function<int()> on_open = [] { return 0; };
    std::function<void()> on_receive = [] {};
    std::atomic<int> closes = 0;

    ZelSignal& add_polled_signal(const QString& name, int rate_ms)
    {
        ZelSignal& signal = add_signal(name);
        signal.set_mode(ZelSignalMode::polling);
        signal.set_rate(rate_ms);
        return signal;
    }

    int read_signal_value(ZelSignalRegistration& registration, ZelSignalValue& value) override
    {
        value = {1, get_measurement_time()};
        return on_read(registration.signal()->name());
    }
    int write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value) override
    {
        return on_write(registration.signal()->name(), value.to_int());
    }

protected:
    int run_start_hooks() override { return on_open(); }
    int run_stop_hooks() override { return ++closes; }
    int rt_receive() override
    {
        on_receive();
        return 0;
    }
};

/// The test drives the wheel by hand.
class RtThread : public testing::Test {
protected:
    RtThread() { target.set_timer_wheel(&wheel, false); }
    void TearDown() override { EXPECT_EQ(target.stop(), 0); }

    /// Returns when the thread has served all requests made so far.
    void settle()
    {
        // Twice, because a service round runs its jobs before its polls.
        for (int round = 0; round < 2; ++round) {
            std::atomic<bool> done = false;
            ZelRtJob job([&] { done = true; });
            target.queue_rt_job(job);
            ASSERT_TRUE(wait_until([&] { return done.load(); }));
            target.remove_rt_job(job);
        }
    }

    void run_until(uint32_t time_ms, uint32_t step_ms = 10)
    {
        settle();
        while (wheel.current_time() < time_ms) {
            wheel.advance(wheel.current_time() + step_ms);
            settle();
        }
    }

    ScopedStartupOptions options;
    FakeHost host;
    ZelTimerWheel wheel;
    Target target{host};
};

int64_t fake_clock_ns = 0;

} // namespace

TEST_F(RtThread, RunsJobsQueuedBeforeItsStartOnceEachAtTheirLatestPlace)
{
    std::vector<char> order;
    ZelRtJob late([&] { order.push_back('l'); });
    ZelRtJob a([&] { order.push_back('a'); });
    ZelRtJob removed([&] { order.push_back('r'); });
    ZelRtJob b([&] {
        order.push_back('b');
        target.queue_rt_job(late);
    });
    for (ZelRtJob* job : {&a, &removed, &b, &a})
        target.queue_rt_job(*job);
    target.remove_rt_job(removed);

    target.start_thread();
    settle();
    EXPECT_THAT(order, ElementsAre('b', 'a', 'l'));
    EXPECT_FALSE(a.is_pending());
}

TEST_F(RtThread, WritesEveryQueuedValueWithItsSignalsLatestOne)
{
    RecordingConsumer a(&target.add_signal("a"));
    RecordingConsumer b(&target.add_signal("b"));
    target.register_signal_consumer(&a);
    target.register_signal_consumer(&b);
    std::vector<int> written;
    target.on_write = [&](const QString& name, int value) {
        written.push_back(value);
        return name == "b" ? communication_access_denied : communication_no_value_yet;
    };

    constexpr int writes = 200;
    for (int value = 1; value <= writes; ++value)
        target.write_signal(a.signal(), ZelSignalValue(value));
    target.write_signal(b.signal(), ZelSignalValue(-1));
    target.start_thread();
    settle();

    std::vector<int> expected(writes, writes);
    expected.push_back(-1);
    EXPECT_EQ(written, expected);
    ASSERT_EQ(host.events<ZelCommunicationFailedEvent>().size(), 1U);
    EXPECT_EQ(target.failure_code(), communication_access_denied);
}

TEST_F(RtThread, PollsInputsAtTheirRateForAsLongAsTheAnswersAllow)
{
    struct Case {
        const char* name;
        int rate, answer, reads;
        size_t values;
    };
    const std::vector<Case> cases = {
        {"fast", 100, communication_ok, 10, 10},
        {"too fast", 5, communication_ok, 1, 1},
        {"not yet", 200, communication_no_value_yet, 5, 0},
        {"never", 100, communication_no_value_ever, 1, 0},
        {"event", 100, communication_ok, 0, 0},
    };
    std::map<QString, int> reads;
    std::deque<RecordingConsumer> consumers;
    for (const Case& c : cases)
        consumers.emplace_back(&target.add_polled_signal(c.name, c.rate));
    consumers.back().signal()->set_mode(ZelSignalMode::event);
    target.on_read = [&](const QString& name) {
        ++reads[name];
        return std::ranges::find(cases, name, &Case::name)->answer;
    };

    // The first one joins a running measurement.
    for (size_t i = 1; i < cases.size(); ++i)
        target.register_signal_consumer(&consumers[i]);
    target.start_thread();
    settle();
    target.register_signal_consumer(&consumers[0]);
    run_until(1000, 100);

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(reads[cases[i].name], cases[i].reads);
        EXPECT_EQ(consumers[i].values().size(), cases[i].values);
    }
}

TEST_F(RtThread, HoldsPollsBackAfterAFailureAndResumesThemOnceAfterTheReconnect)
{
    RecordingConsumer failing(&target.add_polled_signal("failing", 100));
    RecordingConsumer waiting(&target.add_polled_signal("waiting", 200));
    target.register_signal_consumer(&failing);
    target.register_signal_consumer(&waiting);
    target.set_fail_action(ZelFailAction::reconnect);
    target.set_reconnect_time(1);
    target.set_reconnect_time(0);

    int opens = 0;
    target.on_open = [&] { return ++opens == 2 ? communication_device_busy : communication_ok; };
    target.on_read = [&](const QString&) { return opens == 1 ? communication_timeout : communication_ok; };
    target.start_thread();

    run_until(1000, 100);
    EXPECT_EQ(opens, 1);
    run_until(2000, 100);
    EXPECT_EQ(opens, 2);
    EXPECT_TRUE(host.logged("reason: Device busy\n"));
    EXPECT_TRUE(waiting.values().empty());

    run_until(2100, 100);
    EXPECT_EQ(opens, 3);
    EXPECT_EQ(target.closes, 2);
    EXPECT_EQ(waiting.values().size(), 1U);
    run_until(2500, 100);
    EXPECT_EQ(waiting.values().size(), 3U);
}

TEST_F(RtThread, WaitsOnHandlesThatComeAndGoWhileItRuns)
{
    std::atomic<int> receives = 0;
    ZelEvent device;
    target.on_receive = [&] {
        device.reset();
        ++receives;
    };
    target.set_wait_timeout(1h);
    target.start_thread();
    settle();

    target.add_notification_handle(device.handle());
    device.set();
    EXPECT_TRUE(wait_until([&] { return receives == 1; }));

    target.remove_notification_handle(device.handle());
    device.set();
    settle();
    EXPECT_EQ(receives, 1);
}

TEST_F(RtThread, LetsABlockedProtocolWaitSeeTheStopRequest)
{
    for (int measurement = 0; measurement < 2; ++measurement) {
        std::latch blocked(1);
        bool saw_request = false;
        target.on_open = [&] {
            const bool stopping_before = target.is_stopping();
            blocked.count_down();
            platform::wait_for_any(std::array{target.stop_handle()}, platform::wait_forever);
            saw_request = !stopping_before && target.is_stopping();
            return 0;
        };
        target.start_thread();
        blocked.wait();
        EXPECT_EQ(target.stop(), 0);
        EXPECT_TRUE(saw_request);
    }
    EXPECT_EQ(target.closes, 2);
}

TEST_F(RtThread, KeepsTheWheelTurningUnderAFloodOfNotifications)
{
    const ScopedStartupOptions without_tick({.no_realtime = true, .no_timebase = true});
    ZelEvent always_ready;
    always_ready.set();
    target.add_notification_handle(always_ready.handle());
    target.set_timer_wheel(&wheel, true);
    target.start_thread();

    EXPECT_TRUE(wait_until([&] { return wheel.current_time() >= 5; }));
    target.stop();
}

TEST(WheelDriver, FollowsTheClockButByAtMostASecondAtOnce)
{
    FakeHost host;
    const FakeInterface interface(host);
    ZelTimerWheel wheel;
    fake_clock_ns = 7'000'900'000;
    set_time_source([] { return fake_clock_ns; });
    std::vector<uint32_t> pauses;
    ZelWheelDriver driver(interface, wheel, [&] { pauses.push_back(wheel.current_time()); });

    const struct {
        int64_t elapsed_us;
        uint32_t wheel_ms;
    } steps[] = {{99, 0}, {1, 1}, {9000, 10}, {1'000'000, 1010}, {2'500'000, 2010}, {0, 3010}, {0, 3510}};
    for (const auto& step : steps) {
        fake_clock_ns += step.elapsed_us * 1000;
        driver.advance();
        EXPECT_EQ(wheel.current_time(), step.wheel_ms);
    }
    set_time_source(nullptr);

    EXPECT_THAT(pauses, ElementsAre(2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_EQ(host.log(), "Warning in Fake 1: Timebase gained 2500 ms (time_ms=3510, ct=1010)!!!\n"
                          "Warning in Fake 1: Timebase gained 1500 ms (time_ms=3510, ct=2010)!!!\n");
}

TEST(LateTickGuard, MovesAfterALateTickButNotOften)
{
    constexpr int64_t ms = 1'000'000;
    constexpr int64_t late = ZelLateTickGuard::late_ns;
    constexpr int64_t stay = ZelLateTickGuard::least_stay_ns;
    const struct {
        const char* what;
        int64_t due_ns;
        int64_t now_ns;
        bool moves;
    } wake_ups[] = {
        {"on time", 11 * ms, 11 * ms + 20'000, false},
        {"just short of late", 13 * ms, 13 * ms + late - 1, false},
        {"late", 15 * ms, 15 * ms + late, true},
        {"late again, too soon after the move", 17 * ms, 18 * ms, false},
        {"late, the stay over", 15 * ms + late + stay - ms, 15 * ms + late + stay, true},
        {"late by three periods and more", 301 * ms, 304 * ms + 100'000, true},
    };
    ZelLateTickGuard guard;
    for (const auto& wake_up : wake_ups) {
        EXPECT_EQ(guard.is_move_due(wake_up.due_ns, wake_up.now_ns), wake_up.moves) << wake_up.what;
    }
}

TEST_F(RtThread, WorkThatKeepsQueueingItselfStarvesNeitherJobsNorTheReceiveStep)
{
    ZelSignal& signal = target.add_signal("echo");
    RecordingConsumer consumer(&signal);
    target.register_signal_consumer(&consumer);
    std::atomic<bool> received = false;
    target.on_receive = [&] { received = true; };
    target.on_write = [&](const QString&, int value) { return target.write_signal(&signal, ZelSignalValue(value)); };
    target.write_signal(&signal, ZelSignalValue(1));

    target.start_thread();
    settle();
    EXPECT_TRUE(wait_until([&] { return received.load(); }));
    target.stop();
}
