#include "interfaces/measurement.h"
#include "platform/clock.h"
#include "platform/periodic_timer.h"
#include "platform/scheduling.h"
#include "support/fake_interface.h"
#include "support/files.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <future>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::nanoseconds period = 10ms;
constexpr size_t periods = 2000;

using Instants = std::vector<int64_t>;

double median(std::vector<double> values)
{
    std::ranges::nth_element(values, values.begin() + std::ssize(values) / 2);
    return values[values.size() / 2];
}

double mean_period_error_percent(const Instants& instants)
{
    const double mean = double(instants.back() - instants.front()) / double(instants.size() - 1);
    return 100 * (mean / double(period.count()) - 1);
}

double median_deviation_us(const Instants& instants)
{
    std::vector<double> deviations;
    for (size_t i = 1; i < instants.size(); ++i)
        deviations.push_back(std::abs(double(instants[i] - instants[i - 1] - period.count())) / 1000);
    return median(deviations);
}

/// The best that this machine can do.
Instants run_bare_timer()
{
    platform::minimise_timer_slack();
    platform::set_thread_realtime(true);
    platform::PeriodicTimer timer;
    // Off the measurement's beat, so that the two do not wait for each other.
    timer.start(period / 3, period);

    Instants instants;
    while (instants.size() <= periods) {
        platform::wait_for_any(std::array{timer.handle()}, platform::wait_forever);
        instants.push_back(platform::monotonic_ns());
        timer.acknowledge();
    }
    return instants;
}

/// Notes when each value arrives.
class Stopwatch : public ZelSignalConsumer {
public:
    explicit Stopwatch(ZelSignal* signal) : signal_(signal) { instants.reserve(periods + 1); }

    ZelSignal* signal() const override { return signal_; }
    void process_value(const ZelSignalValue&) override
    {
        if (instants.size() > periods)
            return;
        instants.push_back(platform::monotonic_ns());
        if (instants.size() > periods)
            full.set();
    }

    Instants instants;
    ZelEvent full;

private:
    ZelSignal* signal_;
};

/// A script's 10 ms timer for 20 s, beside a bare periodic timer.
void script_timer(benchmark::State& state)
{
    const TempDir dir;
    FakeHost host;
    FakeInterface interface(host);
    const QString script = dir.write("beat.zts", R"(
        variables { msTimer t; }
        input (0, sample, event) "beat" {}
        on start { setTimer(t, 10); }
        on timer t { signalSetValueInt(beat, 1); setTimer(t, 10); }
    )");
    if (interface.load_script(script) != 0) {
        state.SkipWithError(qPrintable(host.log()));
        return;
    }

    ZelMeasurement measurement(host);
    for (auto _ : state) {
        Stopwatch stopwatch(interface.signal_list().find("beat"));
        interface.register_signal_consumer(&stopwatch);
        measurement.start();
        const Instants bare = std::async(std::launch::async, run_bare_timer).get();
        stopwatch.full.wait();
        measurement.stop();

        state.counters["drift_percent"] = mean_period_error_percent(stopwatch.instants);
        state.counters["median_deviation_us"] = median_deviation_us(stopwatch.instants);
        state.counters["bare_median_deviation_us"] = median_deviation_us(bare);
    }
}

/// The processor time of a measurement in which nothing happens.
void idle_measurement(benchmark::State& state)
{
    constexpr int duration_ms = 5000;
    const ScopedStartupOptions options({.no_timebase = state.range(0) == 0});
    FakeHost host;
    const FakeInterface primary(host);
    const FakeInterface second(host);
    ZelMeasurement measurement(host);
    measurement.start();

    for (auto _ : state) {
        const std::clock_t before = std::clock();
        sleep_ms(duration_ms);
        const double used_ms = 1000.0 * double(std::clock() - before) / CLOCKS_PER_SEC;
        state.counters["core_percent"] = 100 * used_ms / duration_ms;
    }
}

/// One value to one consumer.
void notify_consumer(benchmark::State& state)
{
    struct Sink : ZelSignalConsumer {
        ZelSignal* wanted = nullptr;
        ZelSignal* signal() const override { return wanted; }
        void process_value(const ZelSignalValue& value) override { benchmark::DoNotOptimize(value.to_double()); }
    } sink;
    FakeHost host;
    FakeInterface interface(host);
    sink.wanted = &interface.add_signal("speed");
    interface.register_signal_consumer(&sink);

    const ZelSignalValue value(1.0);
    for (auto _ : state)
        sink.wanted->notify_consumers(value);
}

} // namespace

BENCHMARK(script_timer)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(idle_measurement)->ArgName("timebase")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(notify_consumer);
