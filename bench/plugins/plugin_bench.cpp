/*
 * Measures what the host costs a plug-in: time per frame, frames a second between two virtual CAN
 * interfaces, and how far timers lag. The host drives counter.so through `ZelDllIf`, while
 * `Counter` opens the same library and reads the totals that those calls raise. The totals run on
 * for as long as the library stays loaded, so the benchmarks take a reading first and work with
 * differences.
 */
#include "base/byte_order.h"
#include "base/listener_list.h"
#include "interfaces/measurement.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "platform/clock.h"
#include "plugins/dll_if.h"
#include "support/beat_script.h"
#include "support/can_rig.h"
#include "support/environment.h"
#include "support/fake_interface.h"
#include "support/files.h"

#include <QLibrary>

#include <benchmark/benchmark.h>

#include <thread>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

QString counter_path()
{
    return ZEL_PLUGIN_DIR + QString("/counter.so");
}

/// The counting functions of the plug-in that an interface has loaded.
struct Counter {
    // Resolving a symbol loads the library if need be. As the path is the one given to the
    // plug-in, both share one loaded image and its static counters.
    Counter() : library(counter_path())
    {
        frames = reinterpret_cast<uint64_t (*)()>(library.resolve("counter_frames"));
        expiries = reinterpret_cast<uint64_t (*)()>(library.resolve("counter_expiries"));
        start_timers = reinterpret_cast<int (*)(int, unsigned)>(library.resolve("counter_start_timers"));
        can_message = reinterpret_cast<void (*)(int, unsigned, unsigned, int, const unsigned char*)>(
            library.resolve("zelOnCanMessage"));
    }
    // Gives up this object's hold only; the library stays loaded while the plug-in still uses it.
    ~Counter() { library.unload(); }

    QLibrary library;
    uint64_t (*frames)();
    uint64_t (*expiries)();
    int (*start_timers)(int, unsigned);
    void (*can_message)(int, unsigned, unsigned, int, const unsigned char*);
};

// The plug-in keeps to the host it is given by pointer, so callers declare the host first and it
// is destroyed last.
std::unique_ptr<ZelDllIf> counter_plugin(FakeHost& host)
{
    auto plugin = std::make_unique<ZelDllIf>(&host, &host.notification);
    plugin->set_active(true);
    plugin->set_dll_file(counter_path());
    return plugin;
}

/// What the host adds to a frame on its way from the CAN interface's receiver list to `zelOnCanMessage`, beside
/// calling the plug-in's function straight away.
void host_overhead_per_frame(benchmark::State& state)
{
    FakeHost host;
    const auto plugin = counter_plugin(host);
    Counter counter;
    // 0 calls the plug-in's function directly and is the baseline; the time of 1 less that of 0 is
    // the host's share.
    const bool through_host = state.range(0) != 0;
    ZelListenerList<CanFrameReceiver> receivers;
    receivers.add(&plugin->channel_receiver(0));
    CanFrame frame{.id = 0x123, .dlc = 8};
    for (auto _ : state) {
        if (through_host)
            receivers.for_each([&](CanFrameReceiver& receiver) { receiver.put(frame); });
        else
            counter.can_message(0, frame.flags, frame.id, frame.dlc, frame.data.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(host_overhead_per_frame)->ArgName("through_host")->Arg(0)->Arg(1);

/// Frames from one virtual CAN interface to another, whose only receiver is a plug-in, as fast as they can be sent.
void frames_to_plugin(benchmark::State& state)
{
    constexpr uint64_t burst = 10'000;
    // Checked between bursts, so up to 50,000 frames can be under way: after the fifth burst the
    // sender waits until 10,000 have been counted.
    constexpr uint64_t most_in_flight = 40'000;

    CanRig rig;
    ZelCanIf& sender = rig.add();
    rig.add(); // the plug-in names no channels, so it gets "CAN 1" to "CAN 10": this one on its channel 1
    const auto plugin = counter_plugin(rig.host);
    Counter counter;
    if (!rig.start())
        return state.SkipWithError("the measurement does not start");
    const uint64_t first = counter.frames();

    CanFrame frame{.id = 0x123, .dlc = 8};
    uint64_t sent = 0;
    for (auto _ : state) {
        for (const uint64_t end = sent + burst; sent < end; ++sent) {
            // The running number fills all eight data bytes, so each frame differs from the one
            // before.
            store_le<uint64_t>(frame.data.data(), sent);
            sender.send_message(frame);
        }
        while (sent - (counter.frames() - first) > most_in_flight)
            std::this_thread::yield();
    }
    rig.stop();
    state.SetItemsProcessed(int64_t(sent));
    // The last wait may leave up to 40,000 frames under way; those not counted by now, after the
    // stop, are reported as lost.
    state.counters["lost"] = double(sent - (counter.frames() - first));
}
// Wall time, because the sender yields while it waits and its own CPU time would not show the rate
// of delivery.
BENCHMARK(frames_to_plugin)->UseRealTime()->MinTime(2)->Unit(benchmark::kMillisecond);

/// 1,000 plug-in timers of 10 ms for 5 s, beside a script's 10 ms timer: how far each falls behind the clock.
void thousand_plugin_timers(benchmark::State& state)
{
    constexpr int timer_count = 1000;
    constexpr auto run_time = 5s;

    const TempDir dir;
    FakeHost host;
    FakeInterface script_interface(host);
    const QString script = dir.write("beat.zts", ten_millisecond_beat_script);
    if (script_interface.load_script(script) != 0)
        return state.SkipWithError(qPrintable(host.log()));
    script_interface.set_active(true);
    const auto plugin = counter_plugin(host);
    Counter counter;

    struct BeatCounter final : ZelSignalConsumer {
        ZelSignal* signal() const override { return source; }
        void process_value(const ZelSignalValue&) override { ++beats; }
        ZelSignal* source = nullptr;
        // Atomic because this thread reads it while the measurement is running.
        std::atomic<uint64_t> beats = 0;
    } beat;
    // The signal exists only once the script is loaded, and must be set before the consumer is
    // registered.
    beat.source = script_interface.signal_list().find("beat");

    ZelMeasurement measurement(host);
    for (auto _ : state) {
        script_interface.register_signal_consumer(&beat);
        if (measurement.start() != ZelMeasurement::StartResult::started)
            return state.SkipWithError("the measurement does not start");
        const uint64_t before = counter.expiries();
        const uint64_t beats_before = beat.beats;
        // Taken before the timers start, so the time spent starting them counts as lag.
        const int64_t start_ns = platform::monotonic_ns();
        const int started = counter.start_timers(timer_count, 10);
        std::this_thread::sleep_for(run_time);
        const uint64_t expiries = counter.expiries() - before;
        const double elapsed_ms = double(platform::monotonic_ns() - start_ns) / 1e6;
        measurement.stop();

        // Only timers that did start are expected to expire: 1,000 of them over 5,000 ms make
        // 500,000 expiries, and 495,000 counted would be 1 percent behind. The script's single
        // timer is held against 500 beats.
        const double expected = double(started) * elapsed_ms / 10;
        state.counters["timers"] = started;
        state.counters["plugin_behind_percent"] = 100 * (1 - double(expiries) / expected);
        state.counters["script_behind_percent"] = 100 * (1 - double(beat.beats - beats_before) / (elapsed_ms / 10));
    }
}
// One pass already lasts five seconds, and each pass registers the consumer again.
BENCHMARK(thousand_plugin_timers)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
