#include "interfaces/measurement.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "platform/clock.h"
#include "support/fake_host.h"
#include "support/fake_interface.h"
#include "targets/opc_if.h"

#include <QLibrary>
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

using namespace test_support;

namespace {

/// Counts the changes that reach a signal and whether each is the one after the last.
class Counter : public ZelSignalConsumer {
public:
    explicit Counter(ZelSignal* signal) : signal_(signal) {}
    void process_value(const ZelSignalValue& value) override
    {
        const auto number = int64_t(value.to_double());
        if (number != last_ + 1)
            gaps_.fetch_add(1, std::memory_order_relaxed);
        last_ = number;
        count_.fetch_add(1, std::memory_order_release);
    }
    ZelSignal* signal() const override { return signal_; }
    int64_t count() const { return count_.load(std::memory_order_acquire); }
    int64_t gaps() const { return gaps_.load(std::memory_order_relaxed); }

private:
    ZelSignal* signal_;
    int64_t last_ = 0;
    std::atomic<int64_t> count_ = 0;
    std::atomic<int64_t> gaps_ = 0;
};

/// The stand-in of the client library, which the interface loads under the same name.
struct OpcServer {
    OpcServer()
    {
        if (!library.load())
            return;
        reset = reinterpret_cast<void (*)()>(library.resolve("opc_double_reset"));
        add_server = reinterpret_cast<void (*)(const char*)>(library.resolve("opc_double_add_server"));
        add_item =
            reinterpret_cast<void (*)(const char*, uint16_t, const char*)>(library.resolve("opc_double_add_item"));
        stream = reinterpret_cast<void (*)(const char*, int32_t, int32_t)>(library.resolve("opc_double_stream"));
        wait_idle = reinterpret_cast<void (*)()>(library.resolve("opc_double_wait_idle"));
    }
    bool loaded() const { return reset && add_server && add_item && stream && wait_idle; }

    QLibrary library{"WTclient"};
    void (*reset)() = nullptr;
    void (*add_server)(const char*) = nullptr;
    void (*add_item)(const char*, uint16_t, const char*) = nullptr;
    void (*stream)(const char*, int32_t, int32_t) = nullptr;
    void (*wait_idle)() = nullptr;
};

struct Rig {
    explicit Rig(OpcServer& server)
    {
        server.reset();
        server.add_server("Bench.Server");
        server.add_item("Bench.Counter", OPC_VT_I4, "counts up");
        opc.apply_settings({.active = true, .server_name = "Bench.Server", .item_names = {"Bench.Counter"}}, false);
    }
    ~Rig() { measurement.stop(); }

    FakeHost host;
    ZelOpcWtIf opc{&host, &host.notification};
    ZelMeasurement measurement{host};
};

// 10,000 changes a second from the library's own thread for five seconds: all of them reach the signal, in order.
void opc_changes_reach_the_signal(benchmark::State& state)
{
    OpcServer server;
    if (!server.loaded())
        return state.SkipWithError("the stand-in of the client library is missing");
    constexpr int per_second = 10'000;
    constexpr int changes = 5 * per_second;
    Rig rig(server);
    if (rig.measurement.start() != ZelMeasurement::StartResult::started)
        return state.SkipWithError("the measurement does not start");
    auto counter = std::make_shared<Counter>(rig.opc.signal_list().find("OPCSERVER.Bench.Counter"));
    rig.opc.register_signal_consumer(counter);
    double seconds = 0;
    for (auto _ : state) {
        const int64_t start = platform::monotonic_ns();
        server.stream("Bench.Counter", changes, per_second);
        server.wait_idle();
        seconds = double(platform::monotonic_ns() - start) / 1e9;
    }
    rig.measurement.stop();
    state.counters["changes_per_s"] = double(counter->count()) / seconds;
    state.counters["lost"] = double(changes - counter->count());
    state.counters["out_of_order"] = double(counter->gaps());
}
BENCHMARK(opc_changes_reach_the_signal)->UseRealTime()->Iterations(1)->Unit(benchmark::kSecond);

// A stop while the library reports as fast as it can: how long it takes, and that nothing arrives afterwards.
void opc_stop_amid_changes(benchmark::State& state)
{
    OpcServer server;
    if (!server.loaded())
        return state.SkipWithError("the stand-in of the client library is missing");
    Rig rig(server);
    double stop_ms = 0;
    int64_t after_stop = 0;
    for (auto _ : state) {
        server.stream("Bench.Counter", 1'000'000, 1'000'000);
        if (rig.measurement.start() != ZelMeasurement::StartResult::started)
            return state.SkipWithError("the measurement does not start");
        auto counter = std::make_shared<Counter>(rig.opc.signal_list().find("OPCSERVER.Bench.Counter"));
        rig.opc.register_signal_consumer(counter);
        while (counter->count() < 10'000)
            std::this_thread::yield();
        const int64_t start = platform::monotonic_ns();
        rig.measurement.stop();
        stop_ms = double(platform::monotonic_ns() - start) / 1e6;
        const int64_t at_stop = counter->count();
        server.stream("Bench.Counter", 0, 1);
        server.wait_idle();
        after_stop = counter->count() - at_stop;
    }
    state.counters["stop_ms"] = stop_ms;
    state.counters["changes_after_stop"] = double(after_stop);
}
BENCHMARK(opc_stop_amid_changes)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
