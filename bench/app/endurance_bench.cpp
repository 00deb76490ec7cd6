#include "support/example.h"

#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

constexpr int frames_per_ms = 20;

constexpr auto flood_script = R"(
variables { msTimer tick; msTimer done; int sent = 0; }
on start { setTimer(tick, 1); }
on timer tick {
    CanMessage frame;
    int burst;
    frame.dlc = 8;
    for (burst = 0; burst < 2000 && sent < getSimulationTime() * %1 && sent < %2; burst++) {
        frame.id = sent++ % 100;
        canSendMessage(frame);
    }
    if (sent < %2)
        setTimer(tick, 1);
    else
        setTimer(done, 1000);
}
on timer done { sysExitProgram(0); }
)";

constexpr auto flooded_bus = R"zel(
[CAN]
active=true
index=3
channel="Virtual #2 (Channel 1)"
script_file=flood.sig
[CAN]
active=true
index=4
channel="Virtual #2 (Channel 2)"
)zel";

double resident_megabytes(qint64 process_id)
{
    constexpr double pages_per_megabyte = 256;
    QFile memory(QString("/proc/%1/statm").arg(process_id));
    return memory.open(QFile::ReadOnly) ? memory.readAll().split(' ').value(1).toDouble() / pages_per_megabyte : 0;
}

int64_t logged_frames(const QString& path)
{
    QFile log(path);
    log.open(QFile::ReadOnly);
    int64_t count = 0;
    while (!log.atEnd())
        count += log.readLine().contains(" Rx ");
    return count;
}

/// The real program measures the example and logs a second, saturated bus for that many seconds.
void example_under_load(benchmark::State& state)
{
    const int64_t total = state.range(0) * 1000 * frames_per_ms;
    const test_support::TempDir folder;
    folder.write("flood.sig", QString(flood_script).arg(frames_per_ms).arg(total).toUtf8());
    folder.write("load.zel", test_support::copy_example(folder) + flooded_bus + test_support::logging_trace("CAN4"));

    for ([[maybe_unused]] auto _ : state) {
        QProcess zel;
        zel.start(test_support::beside_programs("zel"),
                  {"-nodisclaimer", "-nosplash", "-nort", "-start", folder.filePath("load.zel")});
        for (int second = 1; zel.state() != QProcess::NotRunning && !zel.waitForFinished(1000); ++second) {
            if (const double megabytes = resident_megabytes(zel.processId()); megabytes > 0)
                state.counters[second <= 60 ? "MB_after_a_minute" : "MB_at_the_end"] = megabytes;
        }
    }
    state.counters["lost"] = double(total - logged_frames(folder.filePath("frames.asc")));
}

BENCHMARK(example_under_load)->Arg(600)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
