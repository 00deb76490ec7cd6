// Datagrams of any length and content into the running datagram interfaces, whose script hook echoes them, gives them
// lengths of its own choice and reads their bytes at places that they name. The input holds the datagrams, each
// behind two bytes of its length, least significant first.
//
// What must hold besides the sanitizers' rules: every datagram that fits the interface's buffer reaches the frame
// subscribers whole and in order, also behind an empty one.

#include "datagrams.h"

#include "interfaces/frame_subscriber.h"
#include "interfaces/measurement.h"
#include "support/fake_host.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "targets/gio_if.h"
#include "targets/ip_address.h"
#include "targets/udp_if.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using platform::Ipv4Endpoint;

// The first byte of a datagram chooses what the hook does with it.
constexpr char hook[] = R"(
    variables { int total; byte small[4]; }
    on %1 {
        int kind;
        if (this.length > 0) {
            kind = this.data[0];
            if (kind == 1) {
                this.dest_ip = this.source_ip;
                this.dest_port = this.source_port;
                udpSendPacket(this);
            } else if (kind == 2) {
                this.dest_ip = this.source_ip;
                this.dest_port = this.source_port;
                this.length = this.data[1] * 256 + this.data[2] - 1000;
                udpSendPacket(this);
            } else if (kind == 3) {
                udpSendData(small, this.data[1] - 4);
            } else if (kind == 4) {
                total = total + this.data[this.length - 1] + this.data[this.data[1] * 40];
            } else {
                udpSendData(this.data, this.length);
            }
        }
    }
)";

/// Keeps the lengths of the datagrams that reached the subscribers.
class Arrivals : public ZelFrameSubscriber {
public:
    Arrivals() : ZelFrameSubscriber(packet_frame_key) {}

    void receive(std::span<const uint8_t> data, ZelTimestamp, const ZelFrameRecord&) override
    {
        const std::lock_guard lock(mutex_);
        lengths_.push_back(data.size());
        arrived_.notify_all();
    }

    /// Waits until as many have come as expected, and takes them.
    std::vector<std::size_t> take(std::size_t expected)
    {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, 5s, [&] { return lengths_.size() >= expected; });
        return std::exchange(lengths_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::size_t> lengths_;
};

/// A running measurement with one interface on a loopback address of its own, and its peer.
template <class Interface>
class DatagramRig {
public:
    DatagramRig(const char* hook_name, uint8_t last)
        : local_{0x7f001d00u | last, 47290}, peer_address_{0x7f001d00u | last, 47291}
    {
        require(peer_.open() && peer_.bind(peer_address_), "the peer has its socket");
        interface_.apply_settings({.active = true,
                                   .remote_address = ip_address_text(peer_address_.address),
                                   .local_address = ip_address_text(local_.address),
                                   .remote_port = peer_address_.port,
                                   .local_port = local_.port,
                                   .local_port_valid = true,
                                   .remote_port_valid = true},
                                  false);
        interface_.set_script_file(folder_.write("hook.sig", QByteArray(hook).replace("%1", hook_name)));
        require(interface_.reload_script() == 0, "the hook compiles");
        interface_.add_frame_subscriber(&arrivals_);
        require(measurement_.start() == ZelMeasurement::StartResult::started, "the measurement starts");
    }

    void send(const QByteArray& input)
    {
        // A burst beyond the socket's receive buffer loses datagrams in the system, before the interface sees them.
        constexpr int most_datagrams = 16;
        constexpr int most_bytes = 0x10000;
        std::vector<std::size_t> expected;
        for (int at = 0, count = 0, bytes = 0; at + 2 <= input.size() && count < most_datagrams; ++count) {
            const int length = (uint8_t(input[at]) | uint8_t(input[at + 1]) << 8) % 8200;
            if ((bytes += length) > most_bytes)
                break;
            at += 2;
            const QByteArray datagram = input.mid(at, length).leftJustified(length, '\x04');
            at += length;
            peer_.send_to(std::span(reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size()), local_);
            if (length > 0 && std::size_t(length) <= ZelPacketIf::max_datagram)
                expected.push_back(std::size_t(length));
        }
        const std::vector<std::size_t> arrived = arrivals_.take(expected.size());
        if (arrived != expected) {
            const std::pair<const char*, const std::vector<std::size_t>*> shown[] = {{"sent", &expected},
                                                                                     {"arrived", &arrived}};
            for (const auto& [name, lengths] : shown) {
                std::fprintf(stderr, "%s:", name);
                for (const std::size_t length : *lengths)
                    std::fprintf(stderr, " %zu", length);
                std::fprintf(stderr, "\n");
            }
        }
        require(arrived == expected, "every datagram that fits arrives whole, in order");

        std::array<uint8_t, 65536> echo;
        while (peer_.receive(echo)) {
        }
        host_.clear_log();
    }

private:
    test_support::ScopedStartupOptions options_;
    test_support::TempDir folder_;
    test_support::FakeHost host_;
    Interface interface_{&host_, &host_.notification};
    ZelMeasurement measurement_{host_};
    Arrivals arrivals_;
    Ipv4Endpoint local_;
    Ipv4Endpoint peer_address_;
    platform::UdpSocket peer_;
};

template <class Interface>
void send_datagrams(const QString& path, const char* hook_name, uint8_t last)
{
    // Lives as long as the process: its thread serves every input.
    static auto* const rig = new DatagramRig<Interface>(hook_name, last);
    rig->send(test_support::read_file(path));
}

QByteArray framed(std::initializer_list<QByteArray> datagrams)
{
    QByteArray input;
    for (const QByteArray& datagram : datagrams)
        input += char(datagram.size() & 0xff) + QByteArray(1, char(datagram.size() >> 8)) + datagram;
    return input;
}

std::vector<QByteArray> datagram_seeds()
{
    return {
        framed({"\x01"
                "echo",
                "\x02\x03\xf0", "\x03\x09", "\x04\x01\x02", "\x05plain"}),
        framed({"", "\x01"
                    "behind an empty one"}),
        framed({QByteArray(8192, '\x01'), QByteArray(8193, '\x05'), "\x01"}),
    };
}

} // namespace

std::vector<FuzzedReader> datagram_peers()
{
    return {
        {"udp", [](const QString& path) { send_datagrams<ZelUdpIf>(path, "UdpPacket", 1); }, datagram_seeds},
        {"gio", [](const QString& path) { send_datagrams<ZelGioIf>(path, "GioPacket", 2); }, datagram_seeds},
    };
}
