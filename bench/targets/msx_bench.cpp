#include "interfaces/measurement.h"
#include "interfaces/signal_list.h"
#include "support/allocations.h"
#include "support/environment.h"
#include "support/fake_host.h"
#include "support/fake_interface.h"
#include "targets/msx_if.h"

// The module double of the tests, with its script where the tests have it.
#define ZEL_TEST_DATA_DIR test_support::beside_programs("../../../tests/targets/data")
#include "targets/msx_module.h"

#include <QtGlobal>
#include <benchmark/benchmark.h>

using namespace test_support;

namespace {

/// Takes the values of one input on the interface's thread, into room reserved beforehand, and counts what that
/// thread allocated from the first value to the last.
class CountingConsumer : public ZelSignalConsumer {
public:
    CountingConsumer(ZelSignal* signal, std::size_t expected) : signal_(signal) { values_.reserve(expected); }

    ZelSignal* signal() const override { return signal_; }
    void process_value(const ZelSignalValue& value) override
    {
        if (values_.empty())
            first_count_ = allocation_count();
        if (values_.size() < values_.capacity())
            values_.push_back(value.to_double());
        last_count_ = allocation_count();
        received_.store(values_.size());
    }

    std::size_t received() const { return received_.load(); }
    std::size_t allocations() const { return last_count_ - first_count_; }
    const std::vector<double>& values() const { return values_; }

private:
    ZelSignal* signal_;
    std::vector<double> values_;
    std::size_t first_count_ = 0;
    std::size_t last_count_ = 0;
    std::atomic<std::size_t> received_ = 0;
};

/// How long the module streams: ZEL_MSX_BENCH_SECONDS, or a short run when it is unset or not a positive number.
int streaming_seconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ZEL_MSX_BENCH_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 10;
}

// Records at 1 kHz in pieces of 13 bytes, which split nearly every record. An endurance run sets the duration, for
// example ZEL_MSX_BENCH_SECONDS=600 for ten minutes.
void msx_records_at_one_kilohertz(benchmark::State& state)
{
    const int seconds = streaming_seconds();
    const int records = seconds * 1000;
    for (auto _ : state) {
        ScopedStartupOptions options;
        FakeHost host;
        MsxModule module(90, {"--records", QString::number(records), "--piece", "13", "--rate", "1000"});
        ZelMsxIf msx(&host, &host.notification);
        MsxSettings settings{.active = true, .remote_address = module.address()};
        for (int input : {0, 3, 9})
            settings.channels[input].active = true;
        settings.channels[9].factor = 2;
        msx.apply_settings(settings);
        auto consumer = std::make_shared<CountingConsumer>(msx.signal_list().find("DEVICE.CHANNEL09"), records);
        msx.register_signal_consumer(consumer);
        ZelMeasurement measurement(host);
        if (measurement.start() != ZelMeasurement::StartResult::started) {
            state.SkipWithError("the measurement did not start");
            return;
        }
        // The module paces itself from its own start, so it may fall behind but never runs ahead.
        wait_until([&] { return consumer->received() >= std::size_t(records); }, (seconds + 60) * 1000);
        measurement.stop();

        const bool all_right = std::ranges::all_of(consumer->values(), [](double v) { return v == 5.0; });
        state.counters["seconds_streamed"] = seconds;
        state.counters["records"] = double(consumer->received());
        state.counters["lost"] = double(records) - double(consumer->received());
        state.counters["wrong_values"] = all_right ? 0 : 1;
        state.counters["allocations_per_record"] = double(consumer->allocations()) / records;
        state.counters["allocations_counted"] = allocations_are_counted() ? 1 : 0;
    }
}
BENCHMARK(msx_records_at_one_kilohertz)->UseRealTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
