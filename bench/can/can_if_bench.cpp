#include "base/byte_order.h"
#include "interfaces/signal_list.h"
#include "platform/clock.h"
#include "support/allocations.h"
#include "support/can_rig.h"

#include <benchmark/benchmark.h>

#include <thread>

#include <time.h>

using namespace test_support;

namespace {

constexpr char counter_dbc[] = R"(VERSION ""
BU_: Ecu
BO_ 291 Counter: 8 Ecu
 SG_ Number : 0|32@1- (1,0) [0|0] "" Ecu
 SG_ Speed : 32|16@1+ (0.1,0) [0|0] "" Ecu
)";

int64_t thread_cpu_ns()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

/// The receiving thread writes to the checks for every frame. Each fills cache lines of its own, so that the sending
/// thread, on whose stack they are, does not share one with it.
constexpr std::size_t cache_line = 64;

/// Checks the numbering, and watches the allocations and the processor time of the thread that it is called on.
struct alignas(cache_line) OrderCheck final : CanFrameReceiver {
    void put(const CanFrame& frame) override
    {
        constexpr uint32_t frames_per_time_reading = 1 << 16;
        const uint32_t expected = received.load(std::memory_order_relaxed);
        if (expected == 0)
            allocations_at_first = allocation_count();
        allocations = allocation_count() - allocations_at_first;
        out_of_order += load_le<uint32_t>(frame.data.data()) != expected;
        if (expected % frames_per_time_reading == 0) {
            (expected == 0 ? first_cpu_ns : last_cpu_ns) = thread_cpu_ns();
            timed_frames = expected;
        }
        received.store(expected + 1, std::memory_order_release);
    }

    /// Of the receiving thread, which also runs the filter, the decoding and the hooks
    double cpu_ns_per_frame() const { return timed_frames ? double(last_cpu_ns - first_cpu_ns) / timed_frames : 0; }

    std::atomic<uint32_t> received = 0;
    std::size_t out_of_order = 0;
    std::size_t allocations_at_first = 0;
    std::size_t allocations = 0;
    int64_t first_cpu_ns = 0;
    int64_t last_cpu_ns = 0;
    uint32_t timed_frames = 0;
};

struct alignas(cache_line) ValueCounter final : ZelSignalConsumer {
    explicit ValueCounter(ZelSignal* source) : source(source) {}
    void process_value(const ZelSignalValue&) override { ++count; }
    ZelSignal* signal() const override { return source; }

    ZelSignal* source;
    std::size_t count = 0;
};

struct Flooded {
    uint32_t sent = 0;
    std::size_t sender_allocations = 0;
    int64_t sending_cpu_ns = 0; ///< of the sending thread while it sends, without its waits for the receiver
};

/// Sends numbered frames with the identifiers that `id_of` gives the numbers, as fast as the receiver takes them.
Flooded flood(benchmark::State& state, ZelCanIf& sender, const OrderCheck& check, uint32_t (*id_of)(uint32_t number))
{
    constexpr uint32_t burst = 10'000;
    constexpr uint32_t most_in_flight = 40'000;

    CanFrame frame{.dlc = 8};
    Flooded flooded;
    for (auto _ : state) {
        const std::size_t before = allocation_count();
        const int64_t started_ns = thread_cpu_ns();
        for (const uint32_t end = flooded.sent + burst; flooded.sent < end; ++flooded.sent) {
            const uint32_t id = id_of(flooded.sent);
            frame.id = id & CAN_MAX_EXT_ID;
            frame.flags = (id & CANDB_KEY_EXTENDED) != 0 ? CANMSG_FLAG_EXT_ID : 0;
            store_le<uint32_t>(frame.data.data(), flooded.sent);
            sender.send_message(frame);
        }
        flooded.sending_cpu_ns += thread_cpu_ns() - started_ns;
        flooded.sender_allocations += allocation_count() - before;
        while (flooded.sent - check.received > most_in_flight)
            std::this_thread::yield();
    }
    return flooded;
}

/// What `check` saw of the frames, once the measurement has stopped.
void report(benchmark::State& state, const OrderCheck& check, const Flooded& flooded)
{
    state.SetItemsProcessed(flooded.sent);
    state.counters["lost"] = double(flooded.sent - check.received);
    state.counters["out_of_order"] = double(check.out_of_order);
    state.counters["allocations"] = double(check.allocations + flooded.sender_allocations);
    state.counters["receiver_ns_per_frame"] = check.cpu_ns_per_frame();
    // What the receiving thread alone could take
    state.counters["receiver_frames_per_second"] = 1e9 / check.cpu_ns_per_frame();
    state.counters["sender_ns_per_frame"] = flooded.sent ? double(flooded.sending_cpu_ns) / flooded.sent : 0;
}

/// Frames through the filter, the decoding of two signals, a hook for all frames and a receiver.
void receive_throughput(benchmark::State& state)
{
    CanRig rig;
    ZelCanIf& sender = rig.add();
    ZelCanIf& receiver = rig.add({.database = counter_dbc,
                                  .script = "variables { int sum; } on message * { sum += this.data[0]; }",
                                  .adjust = [](CanSettings& settings) {
                                      settings.filter_std = {0x100, 0x700};
                                  }});
    OrderCheck check;
    receiver.add_receiver(&check);
    ValueCounter number(receiver.signal_list().find("net.Counter.Number"));
    ValueCounter speed(receiver.signal_list().find("net.Counter.Speed"));
    receiver.register_signal_consumer(&number);
    receiver.register_signal_consumer(&speed);
    if (!rig.start())
        return state.SkipWithError("the measurement does not start");

    const Flooded flooded = flood(state, sender, check, [](uint32_t) { return 0x123u; });
    rig.stop();
    report(state, check, flooded);
    state.counters["lost"] += double(flooded.sent - speed.count);
}
BENCHMARK(receive_throughput)->UseRealTime()->MinTime(2)->Unit(benchmark::kMillisecond);

/// Frames that cycle through 512 standard and 512 extended identifiers of the same numbers, of which one in eight has a
/// hook of its own, with the decoding of one message and a hook for all frames.
void receive_across_identifiers(benchmark::State& state)
{
    constexpr uint32_t identifiers = 512;
    QByteArray script = "variables { int sum; int own; } on message * { sum += this.data[0]; }\n";
    for (uint32_t id = 0; id < identifiers; id += 8)
        script += QByteArray("on message %1h { own++; } on message %1hx { own--; }\n")
                      .replace("%1", QByteArray::number(id, 16));

    CanRig rig;
    ZelCanIf& sender = rig.add();
    ZelCanIf& receiver = rig.add({.database = counter_dbc, .script = script});
    OrderCheck check;
    receiver.add_receiver(&check);
    ValueCounter number(receiver.signal_list().find("net.Counter.Number"));
    receiver.register_signal_consumer(&number);
    if (!rig.start())
        return state.SkipWithError("the measurement does not start");

    const Flooded flooded = flood(state, sender, check, [](uint32_t number) {
        const uint32_t id = number % identifiers;
        return (number / identifiers) % 2 != 0 ? id | CANDB_KEY_EXTENDED : id;
    });
    rig.stop();
    report(state, check, flooded);
}
BENCHMARK(receive_across_identifiers)->UseRealTime()->MinTime(2)->Unit(benchmark::kMillisecond);

/// J1939 frames of one parameter group from 128 source addresses, each decoded through the group's message, with a
/// hook for all frames.
void receive_from_many_sources(benchmark::State& state)
{
    constexpr char group_dbc[] = R"(VERSION ""
BU_: Ecu
BO_ 2364539904 EngineSpeed: 8 Ecu
 SG_ Number : 0|32@1- (1,0) [0|0] "" Ecu
BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG";
BA_DEF_DEF_ "VFrameFormat" "J1939PG";
)";
    CanRig rig;
    ZelCanIf& sender = rig.add();
    ZelCanIf& receiver = rig.add({.database = group_dbc,
                                  .script = "variables { int sum; } on message * { sum += this.data[0]; }",
                                  .adjust = [](CanSettings& settings) { settings.protocol = "J1939"; }});
    OrderCheck check;
    receiver.add_receiver(&check);
    ValueCounter number(receiver.signal_list().find("net.EngineSpeed.Number"));
    receiver.register_signal_consumer(&number);
    if (!rig.start())
        return state.SkipWithError("the measurement does not start");

    const Flooded flooded =
        flood(state, sender, check, [](uint32_t number) { return (0x0cf00400 | number % 128) | CANDB_KEY_EXTENDED; });
    rig.stop();
    report(state, check, flooded);
    state.counters["lost"] += double(flooded.sent - number.count);
}
BENCHMARK(receive_from_many_sources)->UseRealTime()->MinTime(2)->Unit(benchmark::kMillisecond);

/// From `send_message` to the end of the other interface's hook, whose thread sleeps before each frame.
void send_to_hook_latency(benchmark::State& state)
{
    struct Arrival final : CanFrameReceiver {
        void put(const CanFrame&) override
        {
            time_ns = platform::monotonic_ns();
            time_ns.notify_one();
        }
        std::atomic<int64_t> time_ns = 0;
    } arrival;

    CanRig rig;
    ZelCanIf& sender = rig.add();
    rig.add({.script = "variables { int count; } on message 123h { count++; }"}).add_receiver(&arrival);
    if (!rig.start())
        return state.SkipWithError("the measurement does not start");

    std::vector<double> latencies_us;
    for (auto _ : state) {
        sleep_ms(1);
        arrival.time_ns = 0;
        const int64_t sent_ns = platform::monotonic_ns();
        sender.send_message({.id = 0x123});
        arrival.time_ns.wait(0);
        latencies_us.push_back(double(arrival.time_ns - sent_ns) / 1000);
    }
    std::ranges::sort(latencies_us);
    state.counters["median_us"] = latencies_us[latencies_us.size() / 2];
    state.counters["p99_us"] = latencies_us[latencies_us.size() * 99 / 100];
}
BENCHMARK(send_to_hook_latency)->UseRealTime()->Iterations(2000)->Unit(benchmark::kMillisecond);

} // namespace
