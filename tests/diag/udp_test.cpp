/*
 * Runs one whole XCP measurement over real UDP sockets on the loopback network, against a
 * simulated ECU. The configuration text creates a UDP interface and a diagnostics interface on top
 * of it; starting the measurement connects to the ECU and sets its DAQ lists running. Triggered
 * events then deliver speed, while ratio comes from polling. The test also sends a DTO from a
 * foreign address, which must not be counted, and checks the commands at the start and at the
 * stop.
 */
#include "diag/diag_rig.h"
#include "support/ecu_on_udp.h"
#include "targets/ip_address.h"
#include "targets/udp_if.h"

#include <gmock/gmock.h>

#include <thread>

using test_support::DiagRig;
using test_support::EcuOnUdp;
using test_support::SimulatedEcu;
using test_support::ValueRecorder;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t loopback(uint8_t last)
{
    return 0x7f000000u | 21u << 8 | last;
}

/// The packets of the commands after their LEN and CTR.
std::vector<Bytes> commands(const SimulatedEcu& ecu)
{
    std::vector<Bytes> packets;
    // The min() keeps the start inside a datagram shorter than the 4 header bytes, which then
    // gives an empty packet.
    for (const Bytes& datagram : ecu.commands())
        packets.emplace_back(datagram.begin() + std::min<std::size_t>(4, datagram.size()), datagram.end());
    return packets;
}

} // namespace

TEST(XcpOnUdp, MeasuresAnEcuBehindAUdpInterfaceOfTheConfiguration)
{
    test_support::DiagOnUdp setup;
    const platform::Ipv4Endpoint ecu_at{loopback(2), 47100};
    EcuOnUdp peer(ecu_at);
    SimulatedEcu& ecu = peer.ecu;
    // Motorola order puts the high byte first: 01 90 is 400, which the description scales to
    // 100.0, and 3f c0 00 00 is the float 1.5.
    ecu.set_byte_order(SimulatedEcu::ByteOrder::motorola);
    ecu.set_timestamp_size(4);
    ecu.set_dtos_per_datagram(2);
    ecu.write(0x1000, Bytes{0x01, 0x90});
    ecu.write(0x1004, Bytes{0x3f, 0xc0, 0x00, 0x00});
    ecu.write(0x100a, Bytes{0x12, 0x34});

    const QString description = setup.folder.write("engine.a2l", test_support::diag_fixture("engine.a2l"));
    // Speed and mapped name a raster and so come by DAQ event, whereas ratio has none and is
    // polled.
    ASSERT_TRUE(setup.create(
        QString("[Udp]\nactive=1\nremote_ip_address=\"127.0.21.2\"\nremote_port_number=47100\n"
                "local_ip_address=\"127.0.21.1\"\nlocal_port_number=47101\nlocal_port_valid=1\nremote_port_valid=1\n"
                "[Diag]\nactive=1\nchannel_name=\"Udp1\"\ndb_file_count=1\ndb_file_0=\"%1\"\n"
                "entity_ref_list=( ( {name}\"speed\" {rate}10 {raster}\"10ms\" ) "
                "( {name}\"mapped\" {rate}10 {raster}\"10ms\" ) ( {name}\"ratio\" {rate}10 ) )\n")
            .arg(description)));
    ZelDiagIf& diag = setup.diag();
    test_support::FakeHost& host = setup.host;
    ASSERT_TRUE(diag.descriptions_loaded()) << host.log().toStdString();

    const auto speed = std::make_shared<ValueRecorder>(diag.signal_list().find("speed"));
    const auto ratio = std::make_shared<ValueRecorder>(diag.signal_list().find("ratio"));
    ZelMeasurement& measurement = setup.measurement();
    // The recorders are registered from the measurement's own signal, so this connection has to
    // exist before start() is called.
    QObject::connect(&measurement, &ZelMeasurement::prepare_automatic_update, [&] {
        diag.register_signal_consumer(speed);
        diag.register_signal_consumer(ratio);
    });
    ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString();
    // An event triggered before a DAQ list is running would deliver nothing, hence the wait.
    ASSERT_TRUE(DiagRig::wait_for([&] {
        const auto lists = ecu.daq_lists();
        return std::ranges::any_of(lists, &SimulatedEcu::DaqListState::running);
    })) << host.log().toStdString();
    EXPECT_TRUE(host.logged("Using XCP on UDP"));
    // LEN 2 and CTR 0, both as little-endian words, then the XCP command CONNECT (0xff) in mode 0.
    EXPECT_EQ(ecu.commands().front(), (Bytes{0x02, 0x00, 0x00, 0x00, 0xff, 0x00}));

    ecu.trigger_event(1);
    ecu.trigger_event(1);
    const auto values = speed->values(2);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(values[0].to_double(), 100.0);
    EXPECT_DOUBLE_EQ(values[1].to_double(), 100.0);
    ASSERT_FALSE(ratio->values(1).empty());
    EXPECT_DOUBLE_EQ(ratio->values(1)[0].to_double(), 1.5);

    // The same DTOs from another host are not the ECU's.
    platform::UdpSocket stranger;
    ASSERT_TRUE(stranger.open() && stranger.bind({loopback(3), 47102}));
    const auto ecu_sent = ecu.sent();
    // Looks from the end for the latest datagram that carries DTOs. The byte behind LEN and CTR is
    // the packet identifier; from 0xfc upwards it marks a service request, event, error or
    // response. The size test comes first, so that index 4 exists.
    const auto dto = std::ranges::find_if(ecu_sent.rbegin(), ecu_sent.rend(), [](const Bytes& datagram) {
        return datagram.size() > 4 && datagram[4] < 0xfc;
    });
    ASSERT_NE(dto, ecu_sent.rend());
    // Had the stranger's DTOs been accepted, speed would end up with more than four values.
    ASSERT_GT(stranger.send_to(*dto, {loopback(1), 47101}), 0);
    ecu.trigger_event(1);
    ecu.trigger_event(1);
    // Answers to later polls come behind all those datagrams.
    const std::size_t polls = ratio->values().size();
    // Asks for two further values because a poll may already have been under way when the count
    // was taken.
    ratio->values(polls + 2);
    EXPECT_EQ(speed->values().size(), 4u);

    measurement.stop();
    const std::vector<Bytes> sent = commands(ecu);
    ASSERT_GE(sent.size(), 2u);
    // XCP ends in this order: START_STOP_SYNCH (0xdd) with mode 0 stops all lists, then DISCONNECT
    // (0xfe) closes the session.
    EXPECT_EQ(sent[sent.size() - 2], (Bytes{0xdd, 0x00}));
    EXPECT_EQ(sent.back(), (Bytes{0xfe}));
}
