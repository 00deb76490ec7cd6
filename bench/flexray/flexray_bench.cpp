/*
 * Drives the FlexRay interface with numbered frames from simulated cards and counts what gets
 * lost, reordered or allocated on the way. The benchmark's thread queues a hundred frames per
 * simulated millisecond and either keeps to the clock or only limits the backlog. Listeners,
 * signal consumers and a script hook each count what reaches them, while a further thread empties
 * the trace store. After the last frame the measurement is stopped and that thread joined before
 * the counts are compared with the number sent.
 */
#include "base/byte_order.h"
#include "base/packet_store.h"
#include "interfaces/signal_list.h"
#include "platform/clock.h"
#include "support/allocations.h"
#include "support/flexray_rig.h"

#include <benchmark/benchmark.h>

#include <thread>

using namespace test_support;

namespace {

// Number takes bytes 0 to 3 and Speed bytes 4 and 5, both little-endian, just as the payload is
// filled below. Speed has the factor 0.1, but the hook sums its raw value.
constexpr char counter_dbc[] = R"(VERSION ""
BU_: Ecu
BO_ 100 Counter: 254 Ecu
 SG_ Number : 0|32@1+ (1,0) [0|0] "" Ecu
 SG_ Speed : 32|16@1+ (0.1,0) [0|0] "" Ecu
)";

/// Checks the numbering of the packets, and watches the allocations of the thread that it is called on once that has
/// seen its first frames.
struct OrderCheck final : ZelPacketListener {
    // At the paced rate this is the first 200 ms; allocations made up to then are not counted.
    static constexpr uint32_t warm_up = 20'000;

    int on_packet(ZelPacket& packet) override
    {
        // Counts packets rather than remembering the last number, so after a loss every later
        // packet is out of order: if 7 is missing, 8 arrives where 7 is expected.
        const uint32_t expected = received.load(std::memory_order_relaxed);
        if (expected == warm_up)
            allocations_at_warm_up = allocation_count();
        if (expected >= warm_up)
            allocations = allocation_count() - allocations_at_warm_up;
        const std::span<const uint8_t> data = packet.field(5);
        out_of_order += data.size() < 4 || load_le<uint32_t>(data.data()) != expected;
        // Stored last and with release, so a thread that reads the new count with acquire also
        // sees the other results up to this packet.
        received.store(expected + 1, std::memory_order_release);
        return 0;
    }

    std::atomic<uint32_t> received = 0;
    std::size_t out_of_order = 0;
    std::size_t allocations_at_warm_up = 0;
    std::size_t allocations = 0;
};

struct ValueCounter final : ZelSignalConsumer {
    explicit ValueCounter(ZelSignal* source) : source(source) {}
    // Relaxed is enough, as the count orders no other data; it is read after the measurement has
    // stopped.
    void process_value(const ZelSignalValue&) override { count.fetch_add(1, std::memory_order_relaxed); }
    ZelSignal* signal() const override { return source; }

    ZelSignal* source;
    std::atomic<std::size_t> count = 0;
};

/// The card delivers 100 frames every millisecond, 6 to 254 bytes long, through the decoding of two signals, a hook
/// for the slot and the packet trace's store, which another thread drains as the window would. With the argument 0 it
/// delivers them as fast as the interface takes them.
void receive_100000_frames_a_second(benchmark::State& state)
{
    constexpr uint32_t frames_per_ms = 100;
    constexpr uint32_t ms_per_iteration = 100;
    // The backlog allowed without pacing, worth 200 ms of frames at the paced rate.
    constexpr uint32_t most_in_flight = 20'000;
    const bool paced = state.range(0) != 0;

    FlexRayRig rig;
    ZelFrIf& flexray = rig.add({.database = counter_dbc,
                                .script = R"(variables { int sum; int frames; }
                                             on FrMessage Counter { sum = sum + this.Speed.Raw; frames = frames + 1; }
                                             stop { printf("> %d\n", frames); })",
                                .adjust = [&](FrSettings& settings) {
                                    // The settings use a buffer configuration written to a file
                                    // here, with a receive entry for 100, the ID of the Counter
                                    // message.
                                    settings.use_chi = true;
                                    settings.chi_file = rig.folder.write("card.chi", "MESSAGE_BUFFER(RX, 100, 127);\n");
                                }});
    OrderCheck check;
    ZelPacketStore trace(8 << 20);
    flexray.packet_channel(0)->add_listener(check);
    flexray.packet_channel(0)->add_listener(trace);
    ValueCounter number(flexray.signal_list().find("net.Counter.Number"));
    ValueCounter speed(flexray.signal_list().find("net.Counter.Speed"));
    flexray.register_signal_consumer(&number);
    flexray.register_signal_consumer(&speed);
    // Must come before the draining thread is started, for returning with a running std::thread
    // still unjoined would end the program.
    if (!rig.start())
        return state.SkipWithError(("the measurement does not start: " + rig.host.log().toStdString()).c_str());

    std::atomic<bool> draining = true;
    std::size_t trace_overflows = 0;
    std::thread window([&] {
        while (draining) {
            // Every 10 ms, about 1,000 frames at the paced rate. The overflow count is a plain
            // variable and is read only after join().
            trace.skip_head_records(trace.record_count());
            trace_overflows += trace.has_overflowed();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    std::vector<uint8_t> payload(254);
    uint32_t sent = 0;
    int64_t next_ns = platform::monotonic_ns();
    for (auto _ : state) {
        for (uint32_t ms = 0; ms < ms_per_iteration; ++ms) {
            // Taken from the planned time, not the clock, so successive groups are exactly 1,000
            // microseconds apart even without pacing. The 32 bits wrap after about 71 minutes.
            rig.cards.queue_timestamp(uint32_t(next_ns / 1000));
            for (uint32_t i = 0; i < frames_per_ms; ++i, ++sent) {
                store_le<uint32_t>(payload.data(), sent);
                // Only the low 16 bits fit: frame 70,000 carries 4,464.
                store_le<uint16_t>(payload.data() + 4, uint16_t(sent));
                // As 249 is odd, doubling the number still reaches every remainder, so every
                // length from 6 to 254 occurs, even and odd.
                const uint32_t length = 6 + (sent * 2 % 249); // 6 to 254 bytes, both signals in each
                rig.cards.queue_frame_bytes(100, uint8_t(sent % 64), 1, SimulatedCards::not_null, 1, payload.data(),
                                            length);
            }
            rig.cards.deliver();
            next_ns += 1'000'000;
            // When paced, a late round does not wait at all and so catches up, since next_ns moves
            // on by exactly 1 ms. Otherwise the loop waits only while more than 20,000 frames are
            // under way.
            while (paced ? platform::monotonic_ns() < next_ns
                         : sent - check.received.load(std::memory_order_acquire) > most_in_flight)
                std::this_thread::yield();
        }
    }
    // The stop hook counts what the thread has seen by then.
    const int64_t give_up_ns = platform::monotonic_ns() + 10'000'000'000;
    // The limit of 10 s keeps a lost frame from holding up the benchmark for ever.
    while (check.received.load(std::memory_order_acquire) < sent && platform::monotonic_ns() < give_up_ns)
        std::this_thread::yield();
    // The trace is still being emptied while the measurement stops, so the last packets cannot
    // pile up in it.
    rig.stop();
    draining = false;
    window.join();

    const std::vector<std::string> hooks = rig.printed(flexray);
    state.SetItemsProcessed(sent);
    state.counters["lost_in_trace"] = double(sent - check.received);
    state.counters["lost_in_decoding"] = double(sent - speed.count) + double(sent - number.count);
    // The stop hook's last line is the number of frames it saw; if it printed nothing, all count
    // as lost.
    state.counters["lost_in_hook"] = hooks.empty() ? double(sent) : double(sent) - std::stod(hooks.back());
    state.counters["out_of_order"] = double(check.out_of_order);
    state.counters["trace_overflows"] = double(trace_overflows);
    state.counters["rt_allocations"] = double(check.allocations);
    // Where this is 0, a zero in rt_allocations proves nothing.
    state.counters["allocations_counted"] = allocations_are_counted() ? 1 : 0;
}
// Measured in real time, since most of the work is done on other threads while this one waits.
BENCHMARK(receive_100000_frames_a_second)->Arg(1)->Arg(0)->UseRealTime()->MinTime(2)->Unit(benchmark::kMillisecond);

} // namespace
