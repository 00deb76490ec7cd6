/*
 * Measures two building blocks by throughput: a timer wheel whose timers re-arm themselves as it
 * advances, and a ring buffer that carries numbered records between two threads. Both count items,
 * so that the result is a rate.
 */
#include "base/ring_buffer.h"
#include "base/timer_wheel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <thread>

namespace {

struct PeriodicTimer final : ZelTimerEntry {
    ZelTimerWheel* wheel = nullptr;
    uint32_t period = 0;
    int64_t* expiries = nullptr;

    void expired(uint32_t, uint32_t) override
    {
        ++*expiries;
        // Adding itself again from its own expiry keeps the number of armed timers constant, so
        // the load does not fade as the wheel advances.
        wheel->add_timer(*this, period);
    }
};

/// 10,000 timers with periods of 1 to 100 ms that re-arm themselves; items are expiries.
void timer_wheel_expiries(benchmark::State& state)
{
    ZelTimerWheel wheel;
    int64_t expiries = 0;
    std::vector<PeriodicTimer> timers(10'000);
    for (uint32_t i = 0; PeriodicTimer & timer : timers) {
        timer.wheel = &wheel;
        // Timers 0, 99 and 100 get the periods 1, 100 and 1, so 100 timers share each period and
        // about 519 expire per step on average.
        timer.period = 1 + i++ % 100;
        timer.expiries = &expiries;
        wheel.add_timer(timer, timer.period);
    }
    for (auto _ : state)
        wheel.advance(wheel.current_time() + 1);
    state.SetItemsProcessed(expiries);
}
BENCHMARK(timer_wheel_expiries);

/// 80-byte records from a writing to a reading thread; items are records.
void ring_between_threads(benchmark::State& state)
{
    using Record = std::array<uint64_t, 10>;
    constexpr uint64_t batch = 2'000'000;
    ZelRingBuffer<Record> ring(4096, 1024, 65536);
    for (auto _ : state) {
        const std::jthread writer([&] {
            // The number advances only after a push returned 0, so a refused record is retried and
            // leaves no gap.
            for (Record record{}; record[0] < batch; ++record[0]) {
                while (ring.push(record) != 0)
                    std::this_thread::yield();
            }
        });
        Record record{};
        for (uint64_t taken = 0; taken < batch;) {
            if (!ring.pop(record)) {
                ring.provision(4096);
                // Counts every record taken, in order or not, so the loop ends after a whole batch
                // and the next iteration starts again from 0.
                std::this_thread::yield();
            } else if (record[0] != taken++) {
                state.SkipWithError("out of order");
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(batch));
}
BENCHMARK(ring_between_threads)->UseRealTime();

} // namespace
