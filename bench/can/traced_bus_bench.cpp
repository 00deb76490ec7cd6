// The real program, offscreen: two virtual CAN interfaces, a script sending 2.5 million frames a second from a 1 ms
// timer, a hook counting them on the other side and a trace window logging them to an .asc file. Every frame must
// reach the file, and python-can must read every one back.
//
// It runs for two seconds of sending; ZEL_TRACED_BUS_SECONDS asks for more, ZEL_TRACED_BUS_FRAMES_PER_MS for another
// rate.

#include "support/environment.h"
#include "support/example.h"
#include "support/programs.h"

#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int usual_frames_per_ms = 2500;

/// Sends as many frames as the time says on each tick, but no more than two ticks' worth, which keeps a hook within the
/// instructions that the machine grants it. Ends the program a second after the last frame.
constexpr auto flood_script = R"(
variables { msTimer tick; msTimer done; int sent = 0; }
on start { setTimer(tick, 1); }
on timer tick {
    CanMessage frame;
    int burst;
    frame.dlc = 8;
    for (burst = 0; burst < 2 * %1 && sent < getSimulationTime() * %1 && sent < %2; burst++) {
        frame.id = sent % 2048;
        canSendMessage(frame);
        sent++;
    }
    if (sent < %2)
        setTimer(tick, 1);
    else
        setTimer(done, 1000);
}
on timer done { sysExitProgram(0); }
)";

constexpr auto count_script = R"(
variables { int received = 0; }
on message * { received++; }
)";

constexpr auto traced_bus = R"zel(
[defaults]
geometry=( 10 30 1260 740 )
[CAN]
active=true
index=1
channel="Virtual #1 (Channel 1)"
script_file=flood.sig
[CAN]
active=true
index=2
channel="Virtual #1 (Channel 2)"
script_file=count.sig
)zel";

int64_t frames_per_ms()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("ZEL_TRACED_BUS_FRAMES_PER_MS", &ok);
    return ok && asked > 0 ? asked : usual_frames_per_ms;
}

int64_t sending_seconds()
{
    constexpr int64_t usual = 2;
    bool ok = false;
    const int64_t asked = qEnvironmentVariableIntValue("ZEL_TRACED_BUS_SECONDS", &ok);
    return ok && asked > 0 ? asked : usual;
}

/// The frame lines of the file: those of received frames
int64_t logged_frames(const QString& path)
{
    QFile log(path);
    if (!log.open(QFile::ReadOnly))
        return 0;
    int64_t count = 0;
    const QByteArray received = " Rx ";
    for (QByteArray block; !(block = log.read(1 << 20)).isEmpty();) {
        // A line that a block cuts is counted with the block that holds its end.
        const qsizetype cut = block.lastIndexOf('\n') + 1;
        if (cut < block.size())
            log.seek(log.pos() - (block.size() - cut));
        count += block.left(cut).count(received);
    }
    return count;
}

constexpr const char* python_reader = R"(
import can, sys
print(sum(1 for message in can.ASCReader(sys.argv[1]) if message.is_rx))
)";

void traced_bus_to_asc(benchmark::State& state)
{
    const int64_t total = sending_seconds() * 1000 * frames_per_ms();
    const test_support::TempDir folder;
    folder.write("flood.sig", QString(flood_script).arg(frames_per_ms()).arg(total).toUtf8());
    folder.write("count.sig", count_script);
    folder.write("traced.zel", traced_bus + test_support::logging_trace("CAN2"));

    double run_seconds = 0;
    for ([[maybe_unused]] auto _ : state) {
        QProcess zel;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        zel.setProcessEnvironment(environment);
        const auto start = std::chrono::steady_clock::now();
        zel.start(test_support::beside_programs("zel"),
                  {"-nodisclaimer", "-nosplash", "-nort", "-start", folder.filePath("traced.zel")});
        // A script that fails leaves the program waiting on its message
        const auto longest = std::chrono::seconds(sending_seconds() * 5 + 60);
        if (!zel.waitForFinished(int(std::chrono::milliseconds(longest).count()))) {
            zel.kill();
            zel.waitForFinished();
            return state.SkipWithError("the program did not end");
        }
        run_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (zel.exitStatus() != QProcess::NormalExit || zel.exitCode() != 0)
            return state.SkipWithError(("the program failed: " + zel.readAllStandardError()).constData());
    }

    const QString path = folder.filePath("frames.asc");
    const int64_t logged = logged_frames(path);
    state.counters["sent"] = double(total);
    state.counters["frames_per_second_asked"] = double(frames_per_ms()) * 1000;
    state.counters["run_s"] = run_seconds;
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["lost"] = double(total - logged);
    const int64_t read_by_python = test_support::run_python(python_reader, {path}).trimmed().toLongLong();
    state.counters["python_read"] = double(read_by_python);
    if (logged != total || read_by_python != total) {
        // The counters of a failed run are not shown.
        const QString figures = QString("sent %1, in the file %2, read by python-can %3, in %4 s")
                                    .arg(total)
                                    .arg(logged)
                                    .arg(read_by_python)
                                    .arg(run_seconds, 0, 'f', 1);
        state.SkipWithError(("frames were lost: " + figures.toStdString()).c_str());
    }
}

BENCHMARK(traced_bus_to_asc)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
