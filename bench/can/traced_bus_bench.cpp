// The real program, offscreen: two virtual CAN interfaces, a script sending 2.5 million frames a second from a 1 ms
// timer and a hook counting them on the other side; then the same with a trace window logging them to an .asc file.
// The bus should take whatever the sender sends, and the trace should not slow it: every frame must reach the hook and
// the file, at the sender's rate, and python-can must read every logged one back.
//
// Each sends for ten seconds; ZEL_TRACED_BUS_SECONDS asks for another time, ZEL_TRACED_BUS_FRAMES_PER_MS for another
// rate. A frame lost is reported in "lost" and "goal_held", not as a failure: the machine may be busy with other work.

#include "support/environment.h"
#include "support/example.h"
#include "support/programs.h"

#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace {

constexpr int usual_frames_per_ms = 2500;
constexpr int64_t usual_seconds = 10;

/// Sends as many frames as the time says on each tick, but no more than two ticks' worth, which keeps a hook within the
/// instructions that the machine grants it. Notes when the last frame went out, and ends the program a second later.
constexpr auto flood_script = R"(
variables { msTimer tick; msTimer done; int sent = 0; int last_ms = 0; }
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
    if (sent < %2) {
        setTimer(tick, 1);
    } else {
        last_ms = getSimulationTime();
        setTimer(done, 1000);
    }
}
on timer done { sysExitProgram(0); }
on stopped { printf("frames sent: %d %d\n", sent, last_ms); }
)";

constexpr auto count_script = R"(
variables { int received = 0; }
on message * { received++; }
on stopped { printf("frames received: %d\n", received); }
)";

constexpr auto two_interfaces = R"zel(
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
    bool ok = false;
    const int64_t asked = qEnvironmentVariableIntValue("ZEL_TRACED_BUS_SECONDS", &ok);
    return ok && asked > 0 ? asked : usual_seconds;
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

/// What one run of the program reported
struct BusRun {
    int64_t sent = 0;
    int64_t last_sent_ms = 0; ///< of the measurement's time
    int64_t received = 0;     ///< by the hook
    double run_seconds = 0;

    /// What the sender reached, frames a second
    double sending_rate() const { return last_sent_ms > 0 ? double(sent) * 1000 / double(last_sent_ms) : 0; }
};

/// Runs the program on the configuration to its end. Answers nothing, with the reason in the state, when it fails.
std::optional<BusRun> run_program(benchmark::State& state, const QString& configuration)
{
    QProcess zel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The scripts' counts come in the program's messages.
    environment.insert("QT_LOGGING_RULES", "zel.messages=true");
    zel.setProcessEnvironment(environment);
    zel.setProcessChannelMode(QProcess::MergedChannels);
    const auto start = std::chrono::steady_clock::now();
    zel.start(test_support::beside_programs("zel"), {"-nodisclaimer", "-nosplash", "-nort", "-start", configuration});
    // A script that fails leaves the program waiting on its message
    const auto longest = std::chrono::seconds(sending_seconds() * 5 + 60);
    QByteArray output;
    while (!zel.waitForFinished(1000) && zel.state() != QProcess::NotRunning) {
        output += zel.readAll();
        if (std::chrono::steady_clock::now() - start > longest) {
            zel.kill();
            zel.waitForFinished();
            state.SkipWithError("the program did not end");
            return std::nullopt;
        }
    }
    output += zel.readAll();
    BusRun run;
    run.run_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (zel.exitStatus() != QProcess::NormalExit || zel.exitCode() != 0) {
        state.SkipWithError(("the program failed: " + output.right(2000)).constData());
        return std::nullopt;
    }
    const std::vector<int64_t> sent = test_support::printed_counts(output, "frames sent:");
    run.received = test_support::printed_count(output, "frames received:");
    if (sent.size() != 2 || run.received < 0) {
        state.SkipWithError(("the scripts printed no counts: " + output.right(2000)).constData());
        return std::nullopt;
    }
    run.sent = sent[0];
    run.last_sent_ms = sent[1];
    return run;
}

/// The receiving rate of the bus without a trace, of this run, which the traced bus is compared with
std::optional<double> untraced_rate;

/// Frames a second that reached the hook, and whether none was lost at the rate asked.
void report(benchmark::State& state, const BusRun& run, int64_t delivered)
{
    const int64_t total = sending_seconds() * 1000 * frames_per_ms();
    const double asked_rate = double(frames_per_ms()) * 1000;
    const double rate = run.sending_rate() * double(delivered) / double(std::max<int64_t>(run.sent, 1));
    state.counters["frames_per_second_asked"] = asked_rate;
    state.counters["sender_frames_per_second"] = run.sending_rate();
    state.counters["frames_per_second"] = rate;
    state.counters["times_sender"] = rate / std::max(run.sending_rate(), 1.0);
    state.counters["sent"] = double(run.sent);
    state.counters["lost"] = double(total - delivered);
    state.counters["run_s"] = run.run_seconds;
    // The sender itself may fall behind on a busy machine; then the bus has not been tried at the rate asked.
    state.counters["goal_held"] = delivered == total && run.sent == total && run.sending_rate() >= 0.99 * asked_rate;
}

void counted_bus(benchmark::State& state)
{
    const int64_t total = sending_seconds() * 1000 * frames_per_ms();
    const test_support::TempDir folder;
    folder.write("flood.sig", QString(flood_script).arg(frames_per_ms()).arg(total).toUtf8());
    folder.write("count.sig", count_script);
    folder.write("counted.zel", two_interfaces);

    for ([[maybe_unused]] auto _ : state) {
        const std::optional<BusRun> run = run_program(state, folder.filePath("counted.zel"));
        if (!run)
            return;
        report(state, *run, run->received);
        untraced_rate = state.counters["frames_per_second"];
    }
}

void traced_bus_to_asc(benchmark::State& state)
{
    const int64_t total = sending_seconds() * 1000 * frames_per_ms();
    const test_support::TempDir folder;
    folder.write("flood.sig", QString(flood_script).arg(frames_per_ms()).arg(total).toUtf8());
    folder.write("count.sig", count_script);
    folder.write("traced.zel", two_interfaces + test_support::logging_trace("CAN2"));

    for ([[maybe_unused]] auto _ : state) {
        const std::optional<BusRun> run = run_program(state, folder.filePath("traced.zel"));
        if (!run)
            return;
        const QString path = folder.filePath("frames.asc");
        const int64_t logged = logged_frames(path);
        report(state, *run, std::min(logged, run->received));
        state.counters["hook_lost"] = double(total - run->received);
        state.counters["file_lost"] = double(total - logged);
        state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
        if (untraced_rate)
            state.counters["times_untraced"] = state.counters["frames_per_second"] / std::max(*untraced_rate, 1.0);

        // Frames lost on a busy machine are a figure; a file that python-can reads differently is a fault.
        // python-can reads some 150,000 frames a second, on a busy machine fewer.
        const auto reading_limit = std::chrono::seconds(60 + total / 50'000);
        const int64_t read_by_python =
            test_support::run_python(python_reader, {path}, reading_limit).trimmed().toLongLong();
        state.counters["python_read"] = double(read_by_python);
        if (read_by_python != logged)
            state.SkipWithError(QString("the file holds %1 frames, python-can read %2")
                                    .arg(logged)
                                    .arg(read_by_python)
                                    .toUtf8()
                                    .constData());
    }
}

} // namespace

BENCHMARK(counted_bus)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(traced_bus_to_asc)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
