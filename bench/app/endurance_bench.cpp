#include "interfaces_under_load.h"
#include "platform/descriptor.h"
#include "platform/ip_socket.h"
#include "support/bench_option.h"
#include "support/example.h"
#include "support/programs.h"
#include "windows/trace/trace_rows.h"

#include <QProcess>
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int frames_per_ms = 20;
/// The scope keeps five minutes of its two signals, 50 samples a second each, in blocks of 8,192 samples. The third and
/// last block of each is full 492 s into the measurement, which starts within seconds.
constexpr int scope_full_second = 510;

constexpr auto flood_script = R"(
variables { msTimer tick; msTimer done; int sent = 0; int asked = 0; int echoed = 0; }
on start { setTimer(tick, 1); }
on timer tick {
    CanMessage frame;
    CanMessage ask;
    int burst;
    frame.dlc = 8;
    ask.id = 0x100;
    ask.dlc = 4;
    ask.data[0] = asked & 0xff;
    for (burst = 0; burst < 2000 && sent < getSimulationTime() * %1 && sent < %2; burst++) {
        frame.id = sent++ % 100;
        canSendMessage(frame);
    }
    if (sent < %2) {
        canSendMessage(ask);
        asked++;
        setTimer(tick, 1);
    } else {
        setTimer(done, 1000);
    }
}
on message 0x101 { echoed++; }
on timer done { sysExitProgram(0); }
on stopped { printf("plug-in echoes: %d of %d\n", echoed, asked); }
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
name="CAN 1"
channel="Virtual #2 (Channel 2)"
[CAN]
active=true
index=5
channel="Virtual #1 (Channel 1)"
script_file=history.sig
)zel";

/// How much the program's own memory may grow once the scopes are full, over the last minute and a half of a full run.
constexpr double most_megabytes_of_growth = 4;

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

/// The lines of frames that the log received, or only those whose identifier and first byte the test accepts.
template <typename Accept>
int64_t logged_frames(const QString& path, Accept accept)
{
    QFile log(path);
    log.open(QFile::ReadOnly);
    int64_t count = 0;
    while (!log.atEnd()) {
        const QByteArray line = log.readLine();
        if (!line.contains(" Rx "))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        const auto rx = fields.indexOf("Rx");
        // time, channel, identifier, "Rx", "d", length, data
        if (rx >= 1 && accept(fields[rx - 1], fields.value(rx + 3)))
            ++count;
    }
    return count;
}

/// The example as it stands, but its ECU sends DAQ data only until the flood ends and counts what it sent.
QByteArray counting_ecu(const test_support::TempDir& folder, int64_t end_ms)
{
    QByteArray ecu = folder.read("engine_ecu.sig");
    const QByteArray send = "        canSendMessage(dto);\n";
    const QByteArray variable = "    int mta;\n";
    if (!ecu.contains(send) || !ecu.contains(variable))
        throw std::runtime_error("the example's ECU sends its DAQ data elsewhere");
    ecu.replace(send, "        if (getSimulationTime() < " + QByteArray::number(qlonglong(end_ms)) +
                          ") { canSendMessage(dto); dtos_sent++; }\n");
    ecu.replace(variable, variable + "    int dtos_sent;\n");
    ecu += "\non stopped { printf(\"DTOs sent: %d\\n\", dtos_sent); }\n";
    return ecu;
}

constexpr uint16_t udp_port = 47291;
constexpr uint32_t udp_interface_address = 0x7f001d01; // 127.0.29.1
constexpr uint32_t peer_address = 0x7f001d02;
constexpr int datagrams_per_second = 5000;

/// The far end of the datagram interface: once the interface answers, it sends numbered datagrams at a steady rate
/// for the given time and counts the answers, each number once.
class DatagramPeer {
public:
    explicit DatagramPeer(int seconds) : seconds_(seconds)
    {
        if (!socket_.open() || !socket_.bind({peer_address, 0}))
            throw std::runtime_error("the datagram peer has no socket");
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }

    int64_t sent() const { return sent_; }
    int64_t answered() const { return answered_; }
    int64_t wrong() const { return wrong_; }
    int64_t probes_answered() const { return probes_answered_; }
    bool connected() const { return connected_; }

private:
    using clock = std::chrono::steady_clock;

    void run(std::stop_token stop)
    {
        const platform::Ipv4Endpoint to{udp_interface_address, udp_port};
        // A probe, numbered beyond the rest, until the measurement runs.
        const std::array<uint8_t, 4> probe{0xff, 0xff, 0xff, 0xff};
        while (!stop.stop_requested() && !connected_) {
            socket_.send_to(probe, to);
            receive(100);
        }
        const auto begin = clock::now();
        const auto end = begin + std::chrono::seconds(seconds_);
        for (auto now = begin; !stop.stop_requested() && now < end; now = clock::now()) {
            const auto due = std::chrono::duration_cast<std::chrono::microseconds>(now - begin).count() *
                             datagrams_per_second / 1'000'000;
            for (; sent_ < due; ++sent_) {
                std::array<uint8_t, 32> datagram{};
                const auto number = uint32_t(sent_);
                std::memcpy(datagram.data(), &number, sizeof number);
                if (socket_.send_to(datagram, to) != int(datagram.size()))
                    ++wrong_;
            }
            receive(1);
        }
        // What is still on its way.
        for (const auto last = clock::now() + std::chrono::seconds(1); !stop.stop_requested() && clock::now() < last;)
            receive(10);
    }

    void receive(int timeout_ms)
    {
        const platform::Handle handles[] = {socket_.handle()};
        if (platform::wait_for_any(handles, timeout_ms) != 0)
            return;
        std::array<uint8_t, 64> buffer{};
        while (const auto datagram = socket_.receive(buffer)) {
            uint32_t number = 0;
            std::memcpy(&number, buffer.data(), sizeof number);
            if (datagram->length == 4 && number == 0xffffffffu) {
                ++probes_answered_;
                connected_ = true;
            } else if (datagram->length != 32 || number >= sent_ || !mark(number)) {
                ++wrong_;
            } else {
                ++answered_;
            }
        }
    }

    bool mark(uint32_t number)
    {
        if (number >= seen_.size())
            seen_.resize(number + 1);
        const bool first = !seen_[number];
        seen_[number] = true;
        return first;
    }

    const int seconds_;
    platform::UdpSocket socket_;
    std::vector<bool> seen_;
    std::atomic<int64_t> sent_ = 0;
    std::atomic<int64_t> answered_ = 0;
    std::atomic<int64_t> wrong_ = 0;
    std::atomic<int64_t> probes_answered_ = 0;
    std::atomic<bool> connected_ = false;
    std::jthread thread_; ///< last, so that it ends before the rest goes
};

/// The real program measures the example with its ECU on XCP, logs a second, saturated bus that a plug-in answers
/// frames on, and echoes a datagram peer, for that many seconds. Every frame, DTO and datagram is counted at both ends.
///
///     app_bench --benchmark_filter=example_under_load --endurance_seconds=600
///
/// Without the option the run is short.
void example_under_load(benchmark::State& state)
{
    const int seconds = test_support::bench_option(QLatin1String("endurance_seconds"), 40);
    const int64_t total = int64_t(seconds) * 1000 * frames_per_ms;
    const test_support::TempDir folder;
    folder.write("flood.sig", QString(flood_script).arg(frames_per_ms).arg(total).toUtf8());
    folder.write("history.sig", QString(history_script).arg(TraceRows::max_lines + 10'000).toUtf8());
    folder.write("udp.sig", load::udp_echo_script);
    const QByteArray example = test_support::copy_example(folder);
    folder.write("engine_ecu.sig", counting_ecu(folder, int64_t(seconds) * 1000));
    folder.write("load.zel", example + flooded_bus + load::listening_udp("127.0.29.1", udp_port, "udp.sig") +
                                 load::echo_plugin() + test_support::logging_trace("CAN4") +
                                 test_support::logging_trace("CAN2", "ASCII (Vector)", "dash.asc"));

    QByteArray output;
    double megabytes_when_full = 0;
    double megabytes_at_the_end = 0;
    for ([[maybe_unused]] auto _ : state) {
        QProcess zel;
        // The scripts' counts come in the program's messages.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_LOGGING_RULES", "zel.messages=true");
        zel.setProcessEnvironment(environment);
        zel.setProcessChannelMode(QProcess::MergedChannels);
        zel.start(test_support::beside_programs("zel"),
                  {"-nodisclaimer", "-nosplash", "-nort", "-start", folder.filePath("load.zel")});
        // It sends for less than the bus runs, so that it ends while the program still answers.
        const DatagramPeer peer(std::max(1, seconds - 3));
        for (int second = 1; zel.state() != QProcess::NotRunning && !zel.waitForFinished(1000); ++second) {
            output += zel.readAll();
            // A start that failed waits for the user to close its message.
            if (second > seconds + 120) {
                zel.kill();
                zel.waitForFinished();
                break;
            }
            const double megabytes = own_megabytes(zel.processId());
            if (megabytes <= 0)
                continue;
            if (second <= 60)
                state.counters["MB_after_a_minute"] = megabytes;
            else if (second <= scope_full_second)
                state.counters["MB_when_the_scope_is_full"] = megabytes_when_full = megabytes;
            state.counters["MB_at_the_end"] = megabytes_at_the_end = megabytes;
        }
        output += zel.readAll();
        if (zel.exitStatus() != QProcess::NormalExit || zel.exitCode() != 0)
            state.SkipWithError("the program failed");
        state.counters["datagrams"] = double(peer.sent());
        state.counters["datagrams_lost"] = double(peer.sent() - peer.answered());
        const int64_t received = test_support::printed_count(output, "datagrams received:");
        if (!peer.connected() || peer.sent() == 0 || peer.answered() != peer.sent() || peer.wrong() != 0 ||
            received != peer.sent() + peer.probes_answered())
            state.SkipWithError(QString("datagrams: %1 sent, %2 received, %3 answered, %4 wrong")
                                    .arg(peer.sent())
                                    .arg(received)
                                    .arg(peer.answered())
                                    .arg(peer.wrong())
                                    .toStdString()
                                    .c_str());
    }

    // The flood and the plug-in's questions reach the logged bus; the plug-in answers each question.
    const std::vector<int64_t> echoes = test_support::printed_counts(output, "plug-in echoes:");
    const int64_t echoed = echoes.size() == 2 ? echoes[0] : -1;
    const int64_t asked = echoes.size() == 2 ? echoes[1] : -1;
    const auto any = [](const QByteArray&, const QByteArray&) { return true; };
    const int64_t lost = total + asked - logged_frames(folder.filePath("frames.asc"), any);
    state.counters["frames"] = double(total + asked);
    state.counters["lost"] = double(lost);
    state.counters["plugin_echoes_lost"] = double(asked - echoed);
    if (lost != 0 || asked <= 0)
        state.SkipWithError("frames were lost");
    else if (echoed != asked)
        state.SkipWithError(
            QString("the plug-in answered %1 of %2 frames").arg(echoed).arg(asked).toStdString().c_str());

    // A shorter run ends while the scopes still fill, and only reports.
    if (seconds >= scope_full_second + 60 && megabytes_at_the_end - megabytes_when_full > most_megabytes_of_growth)
        state.SkipWithError(QString("the memory grew from %1 MB to %2 MB after the scopes were full")
                                .arg(megabytes_when_full)
                                .arg(megabytes_at_the_end)
                                .toStdString()
                                .c_str());

    const int64_t sent_dtos = test_support::printed_count(output, "DTOs sent:");
    const int64_t logged_dtos =
        logged_frames(folder.filePath("dash.asc"), [](const QByteArray& id, const QByteArray& first) {
            // Responses and events begin with 0xff to 0xfc; the rest are the DTOs of the DAQ lists.
            return id.compare("7E8", Qt::CaseInsensitive) == 0 && first.toInt(nullptr, 16) < 0xfc;
        });
    state.counters["DTOs"] = double(sent_dtos);
    state.counters["DTOs_lost"] = double(sent_dtos - logged_dtos);
    if (sent_dtos <= 0 || logged_dtos != sent_dtos)
        state.SkipWithError(QString("DTOs: %1 sent, %2 logged").arg(sent_dtos).arg(logged_dtos).toStdString().c_str());
}

BENCHMARK(example_under_load)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
