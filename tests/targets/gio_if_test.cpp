/*
 * Tests the GIO interface in two ways: a measurement with a script that answers real UDP packets
 * on loopback addresses, and the reading and writing of its unit list. For the first, a peer sends
 * packets to the interface, the script's hook replies, and a listener on the packet channel counts
 * what is traced. The second needs no measurement and compares units after loading, saving and
 * loading again.
 */
#include "base/packet_source.h"
#include "config/config.h"
#include "support/gui.h"
#include "support/script_test.h"
#include "targets/gio_if.h"
#include "targets/ip_address.h"
#include "targets/udp_peer.h"

using platform::Ipv4Endpoint;
using test_support::loopback;
using test_support::UdpPeer;

namespace {

// Counts traced packets. The counter is atomic because packets can be delivered on another thread
// than the one that reads it.
struct RowCount : ZelPacketListener {
    int on_packet(ZelPacket&) override
    {
        ++rows;
        return 0;
    }
    std::atomic<int> rows = 0;
};

class GioInterface : public test_support::ScriptTest {
protected:
    // The listener is declared last and so destroyed first, while the channel still exists. It
    // therefore has to be removed here, after the measurement has stopped delivering packets.
    ~GioInterface() override
    {
        measurement.stop();
        gio.packet_channel(0)->remove_listener(rows);
    }

    ZelGioIf gio{&host, &host.notification};
    ZelMeasurement measurement{host};
    RowCount rows;
};

TEST_F(GioInterface, EchoesFromItsOwnHookAndTracesOnlyWhatItSendsAsData)
{
    // The peer sits at the interface's configured remote address, so both the reply to the sender
    // and the plain data reach it.
    UdpPeer peer({loopback(1, 23), 47101});
    gio.apply_settings({.active = true,
                        .remote_address = "127.0.23.1",
                        .local_address = "127.0.23.1",
                        .remote_port = 47101,
                        .local_port = 47100,
                        .local_port_valid = true},
                       false);
    gio.packet_channel(0)->add_listener(rows);
    // A first byte of 1 sends the packet back to its source; any other value sends the bare data.
    ASSERT_EQ(compile(gio, R"(
        on GioPacket {
            if (this.data[0] == 1) {
                this.dest_ip = this.source_ip;
                this.dest_port = this.source_port;
                udpSendPacket(this);
            } else {
                udpSendData(this.data, this.length);
            }
        }
    )"),
              0)
        << host.log().toStdString();
    ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString();
    peer.send({1, 2}, {loopback(1, 23), 47100});
    EXPECT_EQ(peer.receive(), std::vector<uint8_t>({1, 2}));
    peer.send({2, 3, 4}, {loopback(1, 23), 47100});
    EXPECT_EQ(peer.receive(), std::vector<uint8_t>({2, 3, 4}));
    measurement.stop();
    // Two received packets and the one sent with udpSendData() make three; the packet sent with
    // udpSendPacket() adds no row.
    EXPECT_EQ(rows.rows, 3);
    EXPECT_TRUE(host.logged("Listen on 127.0.23.1:47100\n"));
}

TEST(GioConfiguration, UnitsAreReadUpTo32AndAlwaysWrittenWhole)
{
    test_support::FakeHost host;
    std::string units = "units=(";
    // Writes 40 units although 32 are kept. The last one kept is number 31, with 31 * 1000 = 31000
    // in its last parameter and its default name, as none is stored.
    for (int i = 0; i < 40; ++i)
        units += " ( {type}" + std::to_string(i) + " {param19}" + std::to_string(i * 1000) + " )";
    PnxConfig stored;
    stored.parse("[GIO]\n" + units + " )\n");
    const auto gio = ZelGioIf::create(stored.first_group(), &host, &host.notification);
    EXPECT_EQ(gio->units()[31].type, 31);
    EXPECT_EQ(gio->units()[31].param[19], 31000);
    EXPECT_EQ(gio->units()[31].name, "GIO31");
    EXPECT_EQ(gio->settings().local_port, 9000);
    EXPECT_FALSE(host.logged("Reading script file"));

    PnxConfig few;
    few.parse("[GIO]\nunits=( ( {type}-1 {name}\"pump\" ) )\n");
    const auto partial = ZelGioIf::create(few.first_group(), &host, &host.notification);
    EXPECT_EQ(partial->units()[0].type, -1);
    EXPECT_EQ(partial->units()[0].name, "pump");
    EXPECT_EQ(partial->units()[1], default_gio_units()[1]);

    PnxConfig saved;
    partial->write_configuration(saved);
    // One unit was stored, but all 32 are written, the rest with their defaults.
    EXPECT_EQ(saved.first_group()->get_group("units")->count(), 32);
    const auto again = ZelGioIf::create(saved.first_group(), &host, &host.notification);
    EXPECT_TRUE(again->units() == partial->units());
}

} // namespace
