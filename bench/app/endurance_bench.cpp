#include "support/example.h"
#include "windows/trace/trace_rows.h"

#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

constexpr int frames_per_ms = 20;
/// The scope keeps five minutes of its two signals, 50 samples a second each, in blocks of 8,192 samples. The third and
/// last block of each is full 492 s into the measurement, which starts within seconds.
constexpr int scope_full_second = 510;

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

/// The example's trace keeps its newest frames, which the vehicle alone would take half an hour to fill. This fills it
/// in the first half minute, so that a minute in, all that remains to fill is the scope's history.
constexpr auto history_script = R"(
variables { msTimer tick; int sent = 0; }
on start { setTimer(tick, 1); }
on timer tick {
    CanMessage frame;
    int burst;
    frame.id = 0x7ff;
    frame.dlc = 8;
    for (burst = 0; burst < 2000 && sent < getSimulationTime() * 10 && sent < %1; burst++) {
        canSendMessage(frame);
        sent++;
    }
    if (sent < %1)
        setTimer(tick, 1);
}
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
[CAN]
active=true
index=5
channel="Virtual #1 (Channel 1)"
script_file=history.sig
)zel";

/// The program's own memory in use, without the pages of the mapped program and libraries, which the system takes back
/// and reads again as it likes. 0 when the process is gone.
double own_megabytes(qint64 process_id)
{
    const QByteArray key = "RssAnon:";
    QFile status(QString("/proc/%1/status").arg(process_id));
    // The system tells no size, so the file is read whole.
    const QByteArray text = status.open(QFile::ReadOnly) ? status.readAll() : QByteArray();
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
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
    folder.write("history.sig", QString(history_script).arg(TraceRows::max_lines + 10'000).toUtf8());
    folder.write("load.zel", test_support::copy_example(folder) + flooded_bus + test_support::logging_trace("CAN4"));

    for ([[maybe_unused]] auto _ : state) {
        QProcess zel;
        zel.start(test_support::beside_programs("zel"),
                  {"-nodisclaimer", "-nosplash", "-nort", "-start", folder.filePath("load.zel")});
        for (int second = 1; zel.state() != QProcess::NotRunning && !zel.waitForFinished(1000); ++second) {
            const double megabytes = own_megabytes(zel.processId());
            if (megabytes <= 0)
                continue;
            if (second <= 60)
                state.counters["MB_after_a_minute"] = megabytes;
            else if (second <= scope_full_second)
                state.counters["MB_when_the_scope_is_full"] = megabytes;
            state.counters["MB_at_the_end"] = megabytes;
        }
        if (zel.exitStatus() != QProcess::NormalExit || zel.exitCode() != 0)
            state.SkipWithError("the program failed");
    }
    const int64_t lost = total - logged_frames(folder.filePath("frames.asc"));
    state.counters["lost"] = double(lost);
    if (lost != 0)
        state.SkipWithError("frames were lost");
}

BENCHMARK(example_under_load)->Arg(600)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
