#include "interfaces/measurement.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/ip_socket.h"
#include "support/allocations.h"
#include "support/fake_host.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "support/programs.h"
#include "targets/ip_address.h"
#include "targets/udp_if.h"

#include <benchmark/benchmark.h>

#include <thread>

using namespace test_support;
using platform::Ipv4Endpoint;

namespace {

constexpr uint32_t bench_address = 0x7f001601; // 127.0.22.1

/// Keeps `window` datagrams of 64 bytes under way for some seconds and prints: sent, echoed, seconds.
constexpr char python_peer[] = R"(
import socket, struct, sys, time
target = (sys.argv[1], int(sys.argv[2]))
seconds, window = float(sys.argv[3]), int(sys.argv[4])
peer = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
peer.bind((sys.argv[1], 0))
peer.settimeout(1.0)
payload = bytearray(64)
sent = echoed = 0
def send():
    global sent
    struct.pack_into('<I', payload, 0, sent)
    peer.sendto(payload, target)
    sent += 1
start = time.perf_counter()
end = start + seconds
for _ in range(window):
    send()
while echoed < sent:
    try:
        peer.recv(128)
    except socket.timeout:
        break
    echoed += 1
    if time.perf_counter() < end:
        send()
print(sent, echoed, time.perf_counter() - start - (0 if echoed == sent else 1.0))
)";

struct PeerRun {
    double sent = 0;
    double echoed = 0;
    double seconds = 1;
    double rate() const { return echoed / seconds; }
};

PeerRun run_peer(Ipv4Endpoint target)
{
    const QList<QByteArray> words =
        run_python(python_peer, {ip_address_text(target.address), QString::number(target.port), "2", "16"})
            .trimmed()
            .split(' ');
    if (words.size() != 3)
        return {};
    return {words[0].toDouble(), words[1].toDouble(), words[2].toDouble()};
}

/// Echoes on a plain socket: what the peer manages without the interface in between.
class PlainEcho {
public:
    explicit PlainEcho(Ipv4Endpoint at)
    {
        socket_.open();
        socket_.bind(at);
        thread_ = std::thread([this] { serve(); });
    }
    ~PlainEcho()
    {
        stop_.set();
        thread_.join();
    }

private:
    void serve()
    {
        std::array<uint8_t, 8192> buffer{};
        const platform::Handle handles[] = {stop_.handle(), socket_.handle()};
        while (platform::wait_for_any(handles, 1000) != 0) {
            while (const auto datagram = socket_.receive(buffer))
                socket_.send_to(std::span(buffer).first(std::min(datagram->length, buffer.size())), datagram->sender);
        }
    }

    platform::UdpSocket socket_;
    ZelEvent stop_;
    std::thread thread_;
};

/// Counts what the real-time thread allocates between the first and the last datagram.
struct AllocationWatch final : ZelFrameSubscriber {
    AllocationWatch() : ZelFrameSubscriber(packet_frame_key) {}
    void receive(std::span<const uint8_t>, ZelTimestamp, const ZelFrameRecord&) override
    {
        const std::size_t now = allocation_count();
        if (count++ == 0)
            first = now;
        allocations = now - first;
    }
    std::size_t count = 0;
    std::size_t first = 0;
    std::size_t allocations = 0;
};

struct UdpBench {
    explicit UdpBench(const char* script, uint16_t port)
    {
        udp.apply_settings({.active = true,
                            .script_file = folder.write("echo.sig", script),
                            .remote_address = ip_address_text(bench_address),
                            .local_address = ip_address_text(bench_address),
                            .remote_port = uint16_t(port + 1),
                            .local_port = port,
                            .local_port_valid = true},
                           false);
    }

    ScopedStartupOptions options;
    TempDir folder;
    FakeHost host;
    ZelUdpIf udp{&host, &host.notification};
    ZelMeasurement measurement{host};
};

/// A Python peer against the interface whose script echoes from its hook, and against a plain echo, in one run.
void udp_echo_round_trip(benchmark::State& state)
{
    UdpBench bench(R"(
        on UdpPacket {
            this.dest_ip = this.source_ip;
            this.dest_port = this.source_port;
            udpSendPacket(this);
        }
    )",
                   49000);
    AllocationWatch watch;
    bench.udp.add_frame_subscriber(&watch);
    if (bench.measurement.start() != ZelMeasurement::StartResult::started)
        return state.SkipWithError("the measurement does not start");

    PeerRun interface_run;
    PeerRun plain_run;
    for (auto _ : state) {
        interface_run = run_peer({bench_address, 49000});
        const PlainEcho plain({bench_address, 49010});
        plain_run = run_peer({bench_address, 49010});
    }
    bench.measurement.stop();
    bench.udp.remove_frame_subscriber(&watch);

    state.counters["datagrams_per_s"] = interface_run.rate();
    state.counters["lost"] = interface_run.sent - interface_run.echoed;
    state.counters["plain_datagrams_per_s"] = plain_run.rate();
    state.counters["ratio_to_plain"] = plain_run.rate() > 0 ? interface_run.rate() / plain_run.rate() : 0;
    state.counters["rt_allocations"] = double(watch.allocations);
}
BENCHMARK(udp_echo_round_trip)->UseRealTime()->Iterations(1)->Unit(benchmark::kSecond);

/// How long the stop takes while a flood of a million datagrams is arriving.
void stop_during_flood(benchmark::State& state)
{
    UdpBench bench("on UdpPacket { }", 49020);
    double stop_ms = 0;
    for (auto _ : state) {
        std::atomic<bool> flooding = true;
        if (bench.measurement.start() != ZelMeasurement::StartResult::started)
            return state.SkipWithError("the measurement does not start");
        std::thread flood([&] {
            platform::UdpSocket sender;
            sender.open();
            const std::array<uint8_t, 64> payload{};
            for (int i = 0; i < 1'000'000 && flooding; ++i)
                sender.send_to(payload, {bench_address, 49020});
        });
        sleep_ms(200);
        const int64_t before = platform::monotonic_ns();
        bench.measurement.stop();
        stop_ms = double(platform::monotonic_ns() - before) / 1e6;
        flooding = false;
        flood.join();
    }
    state.counters["stop_ms"] = stop_ms;
}
BENCHMARK(stop_during_flood)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
