/*
 * Times appending to, painting and searching a message log that FullLog has filled to its line
 * limit beforehand, so the filling stays out of the timed loops.
 */
#include "core/packets/packet_display.h"
#include "core/packets/rt_log.h"

#include <benchmark/benchmark.h>

namespace {

/// A message window that holds as many lines as it can.
struct FullLog {
    FullLog()
    {
        log.set_column_count(1);
        log.apply_format();
        log.resize(1000, 600);
        add_lines(ZelPacketLines::maximum_lines);
    }

    void add_lines(int count)
    {
        for (int line = 0; line < count; ++line)
            log.add_line(0, {"CAN 1: a line of the usual length, printed by a script\n"});
        // The display catches up once per call, after the last line, so add_log_lines spreads one
        // update over 1,000 lines.
        log.display().update_from_store();
    }

    ZelRtLog log;
};

void add_log_lines(benchmark::State& state)
{
    constexpr int batch = 1000;
    FullLog full;
    for (auto _ : state)
        full.add_lines(batch);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(add_log_lines);

void paint_full_log(benchmark::State& state)
{
    FullLog full;
    for (auto _ : state)
        benchmark::DoNotOptimize(full.log.grab());
}
BENCHMARK(paint_full_log)->Unit(benchmark::kMillisecond);

void search_full_log(benchmark::State& state)
{
    FullLog full;
    // The text occurs in no line, so no match can end the search early.
    for (auto _ : state)
        benchmark::DoNotOptimize(full.log.display().search("absent", ZelPacketDisplay::Direction::down));
}
BENCHMARK(search_full_log)->Unit(benchmark::kMillisecond);

} // namespace
