#include "base/packet_source.h"
#include "config/config.h"
#include "support/gui.h"
#include "support/script_test.h"
#include "targets/ip_address.h"
#include "targets/udp_if.h"
#include "targets/udp_peer.h"

#include <thread>

using platform::Ipv4Endpoint;
using test_support::counting_bytes;
using test_support::loopback;
using test_support::UdpPeer;

namespace {

/// Keeps the numbers of the rows and the frames that the subscribers got.
class Recorder : public ZelPacketListener, public ZelFrameSubscriber {
public:
    Recorder() : ZelFrameSubscriber(packet_frame_key) {}

    int on_packet(ZelPacket& packet) override
    {
        const std::lock_guard lock(mutex_);
        numbers_.push_back(packet.uint_value(0));
        sources_.emplace_back(packet.text(1));
        return 0;
    }
    void receive(std::span<const uint8_t> data, ZelTimestamp, const ZelFrameRecord& record) override
    {
        const std::lock_guard lock(mutex_);
        frames_.push_back({data.size(), {record.sender_address, record.sender_port}});
    }

    std::vector<uint32_t> numbers() const
    {
        const std::lock_guard lock(mutex_);
        return numbers_;
    }
    std::vector<std::string> sources() const
    {
        const std::lock_guard lock(mutex_);
        return sources_;
    }
    std::vector<std::pair<std::size_t, Ipv4Endpoint>> frames() const
    {
        const std::lock_guard lock(mutex_);
        return frames_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<uint32_t> numbers_;
    std::vector<std::string> sources_;
    std::vector<std::pair<std::size_t, Ipv4Endpoint>> frames_;
};

class UdpInterface : public test_support::ScriptTest {
protected:
    /// Listens on 127.0.20.<last>:47000 and sends to the peer on 127.0.20.<last>:47001.
    void set_up(uint8_t last)
    {
        local = {loopback(last), 47000};
        peer.emplace(Ipv4Endpoint{loopback(last), 47001});
        udp.apply_settings({.active = true,
                            .remote_address = ip_address_text(loopback(last)),
                            .local_address = ip_address_text(loopback(last)),
                            .remote_port = 47001,
                            .local_port = 47000,
                            .local_port_valid = true,
                            .remote_port_valid = true},
                           false);
        udp.packet_channel(0)->add_listener(recorder);
        udp.add_frame_subscriber(&recorder);
    }
    ~UdpInterface() override
    {
        measurement.stop();
        udp.packet_channel(0)->remove_listener(recorder);
        udp.remove_frame_subscriber(&recorder);
    }

    void start() { ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString(); }

    ZelUdpIf udp{&host, &host.notification};
    ZelMeasurement measurement{host};
    Recorder recorder;
    Ipv4Endpoint local;
    std::optional<UdpPeer> peer;
};

constexpr const char* echo_script = R"(
    on UdpPacket {
        this.dest_ip = this.source_ip;
        this.dest_port = this.source_port;
        udpSendPacket(this);
    }
)";

TEST_F(UdpInterface, EchoesFromTheHookWhateverTheListenPortAndDropsTooLongDatagrams)
{
    set_up(1);
    ASSERT_EQ(compile(udp, echo_script), 0) << host.log().toStdString();
    PacketIfSettings moved = udp.settings();
    moved.local_port = 47002;
    EXPECT_TRUE(udp.apply_settings(moved, false));
    local.port = 47002;
    start();

    for (const std::size_t size : {1, 8192, 8193, 2}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(peer->send(counting_bytes(size), local), int(size));
        if (size > ZelPacketIf::max_datagram)
            continue;
        const auto echo = peer->receive();
        ASSERT_TRUE(echo);
        EXPECT_EQ(*echo, counting_bytes(size));
        EXPECT_EQ(peer->last_sender, local);
    }
    measurement.stop();

    EXPECT_THAT(recorder.numbers(), testing::ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(recorder.sources().front(), "127.0.20.1");
    EXPECT_EQ(recorder.sources().at(1), "127.0.20.1");
    const auto frames = recorder.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].first, 8192u);
    EXPECT_EQ(frames[2].second, peer->endpoint());
    EXPECT_TRUE(host.logged("Listen on 127.0.20.1:47002."));
    EXPECT_TRUE(host.logged("ZelUdpIf: Connected to 127.0.20.1:47001."));
}

TEST_F(UdpInterface, LengthsOutsideTheScriptsDataSendNothing)
{
    set_up(2);
    ASSERT_EQ(compile(udp, R"(
        variables { byte small[4]; byte big[9000]; }
        on UdpPacket {
            this.length = -1;
            printf("%d %d %d %d ", udpSendData(small, -1), udpSendData(small, 5), udpSendData(big, 8193),
                   udpSendPacket(this));
            this.length = 8193;
            printf("%d %d\n", udpSendPacket(this), udpSendData(small, 4));
        }
    )"),
              0)
        << host.log().toStdString();
    start();
    peer->send({9}, local);
    const auto answer = peer->receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 4u);
    EXPECT_FALSE(peer->receive(100));
    measurement.stop();

    EXPECT_THAT(printed(udp), testing::Contains("-1 -1 -1 -1 -1 4"));
    EXPECT_THAT(recorder.numbers(), testing::ElementsAre(1, 2));
}

TEST_F(UdpInterface, ScriptTargetStaysForPacketsButNotForData)
{
    set_up(3);
    UdpPeer other({loopback(3), 47003});
    ASSERT_EQ(compile(udp, R"(
        variables { byte one[1]; }
        on UdpPacket {
            if (this.data[0] == 1) {
                this.dest_ip = 0; this.dest_port = 0; this.length = 1;
                udpSendPacket(this);
            } else if (this.data[0] == 2) {
                this.dest_port = 47003; this.length = 1;
                udpSendPacket(this);
            } else {
                this.dest_ip = 0; this.dest_port = 0;
                udpSendData(one, 1);
            }
        }
    )"),
              0)
        << host.log().toStdString();
    start();
    peer->send({1}, local);
    EXPECT_TRUE(peer->receive());
    peer->send({2}, local);
    EXPECT_TRUE(other.receive());
    peer->send({3}, local);
    EXPECT_TRUE(peer->receive());
    EXPECT_TRUE(udp.send_packet(std::array<uint8_t, 1>{4}, true) == 1);
    EXPECT_EQ(other.receive()->at(0), 4);
}

TEST_F(UdpInterface, SendsFromAnotherThreadWhileReceivingKeepOneCountOfRows)
{
    set_up(4);
    start();
    constexpr int each = 500;
    std::thread sender([&] {
        for (int i = 0; i < each; ++i)
            udp.send_packet(std::array<uint8_t, 3>{1, 2, 3}, false);
    });
    // In small bursts, which the socket's queue holds even while the machine is busy.
    for (int i = 0; i < each; ++i) {
        peer->send({uint8_t(i)}, local);
        if (i % 20 == 19) {
            const auto caught_up = [&] { return recorder.frames().size() > std::size_t(i); };
            EXPECT_TRUE(test_support::wait_until(caught_up, 10'000));
        }
    }
    sender.join();
    EXPECT_TRUE(test_support::wait_until([&] { return recorder.numbers().size() >= 2 * each; }, 10'000));
    measurement.stop();
    const auto numbers = recorder.numbers();
    ASSERT_EQ(numbers.size(), 2u * each);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], i + 1);
}

/// Runs an interface's receive step once, as one wake-up of its thread does.
struct ReceiveStep : ZelSignalIf {
    static int run(ZelSignalIf& interface) { return (interface.*&ReceiveStep::rt_receive)(); }
};

// An empty datagram carries nothing to deliver, but the ones queued behind it must not wait for another wake-up.
TEST_F(UdpInterface, AnEmptyDatagramEndsAWakeUpDeliveringNothingAndTheOnesBehindItComeNext)
{
    set_up(6);
    ASSERT_EQ(udp.start_measurement(), 0) << host.log().toStdString();
    for (const std::size_t size : {3, 0, 0, 5})
        ASSERT_EQ(peer->send(counting_bytes(size), local), int(size));
    EXPECT_EQ(ReceiveStep::run(udp), 0);
    EXPECT_EQ(recorder.frames().size(), 1u);
    // The socket is still readable, so the interface wakes up again at once for each empty datagram.
    for (int wake_up = 0; wake_up < 2; ++wake_up)
        EXPECT_EQ(ReceiveStep::run(udp), 0);
    udp.stop();

    const auto frames = recorder.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].first, 3u);
    EXPECT_EQ(frames[1].first, 5u);
    EXPECT_THAT(recorder.numbers(), testing::ElementsAre(1, 2));
}

TEST_F(UdpInterface, APortInUseFailsTheStart)
{
    set_up(5);
    UdpPeer holder(local);
    EXPECT_EQ(measurement.start(), ZelMeasurement::StartResult::interface_failed);
    EXPECT_TRUE(host.log(ZelLogLevel::info).contains("Error in ZelUdpIf: bind() failed (r=-1)."));
}

TEST_F(UdpInterface, WithoutListenModeTheSystemChoosesThePortAndBroadcastIsEnabledForTheBroadcastAddress)
{
    udp.set_active(true);
    start();
    const Ipv4Endpoint bound = udp.local_endpoint();
    EXPECT_NE(bound.port, 0);
    EXPECT_TRUE(host.logged(QString("ZelUdpIf: Local address is 0.0.0.0:%1.").arg(bound.port)));
    EXPECT_TRUE(host.logged("Broadcast enabled"));
}

TEST(IpAddress, ParsesComponentsModulo256AndKeepsTheLastFour)
{
    const struct {
        const char* text;
        const char* address;
    } cases[] = {
        {"", "0.0.0.0"},
        {"10.1", "0.0.10.1"},
        {"1.2.3.4.5", "2.3.4.5"},
        {"300.1.1.1", "44.1.1.1"},
        {"192.168.0.100", "192.168.0.100"},
        {"1.2.3.", "0.1.2.3"},
        {" 1.x2.3.4", "1.2.3.4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ip_address_text(parse_ip_address(c.text)), c.address) << c.text;
    EXPECT_EQ(script_ip(0x0a000001), 0x0100000a);
}

TEST(UdpConfiguration, ListenModeGivesTheDefaultsOfBothFlagsAndSavingKeepsEverything)
{
    test_support::FakeHost host;
    PnxConfig stored;
    stored.parse("[Udp]\nactive=1\nlisten_mode=1\nremote_ip_address=\"10.0.0.1\"\n");
    const auto udp = ZelUdpIf::create(stored.first_group(), &host, &host.notification);
    const PacketIfSettings settings = udp->settings();
    EXPECT_TRUE(settings.local_port_valid);
    EXPECT_FALSE(settings.remote_port_valid);
    EXPECT_EQ(settings.local_port, 9000);
    EXPECT_EQ(settings.remote_address, "10.0.0.1");
    EXPECT_TRUE(host.logged("Reading script file '' ..."));

    PnxConfig saved;
    udp->write_configuration(saved);
    const auto again = ZelUdpIf::create(saved.first_group(), &host, &host.notification);
    EXPECT_TRUE(again->settings() == settings);
    EXPECT_EQ(saved.to_text().find("listen_mode"), std::string::npos);
}

} // namespace
