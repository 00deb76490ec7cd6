/*
 * Runs the diagnostics interface against a simulated ECU on a virtual CAN bus: with CCP
 * measurement lists, with CCP polling whose connection breaks and comes back, and with KWP polling
 * set up by an options text. The rig loads a description, selects signals and records their
 * values; a recorder has to exist before start(), because the rig registers its recorders while
 * the measurement starts. The CCP commands that the ECU received are also decoded by scapy, so
 * that their layout is checked independently.
 */
#include "diag/diag_rig.h"
#include "interfaces/runtime_events.h"
#include "support/programs.h"

#include <gmock/gmock.h>

using test_support::DiagRig;
using test_support::failures;
using test_support::SimulatedEcu;

namespace {

using Bytes = std::vector<uint8_t>;

/// Prints, for each CRO given in hex, the command's name and its fields as another decoder reads them.
constexpr auto scapy_ccp_decoder = R"(
import sys
from scapy.contrib.automotive.ccp import CRO
for frame in sys.argv[1:]:
    packet = CRO(bytes.fromhex(frame))
    fields = {key: value for key, value in packet.payload.fields.items() if key != 'ccp_reserved'}
    print(packet.payload.name, *(f'{key}={value}' for key, value in sorted(fields.items())))
)";

} // namespace

TEST(Ccp, SetsUpTwoOdtsForItsEntriesAndDeliversTheirValues)
{
    DiagRig rig(SimulatedEcu::Protocol::ccp, 0x300, 0x301);
    // The DTOs share identifier 0x301 with the command responses, so the interface has to tell the
    // two apart by content.
    rig.ecu.set_dto_identifier(0x301);
    // The low byte comes first: 78 56 34 12 is read as 0x12345678, and 02 01 below as 0x0102.
    rig.ecu.write(0x2000, Bytes{0x78, 0x56, 0x34, 0x12});
    rig.ecu.write(0x2004, Bytes{0x02, 0x01});
    rig.load({"pump.a2l"});
    rig.measure({{"a", "10 ms"}, {"b", "10 ms"}, {"c", "10 ms"}, {"d", "10 ms"}});
    auto& a = rig.record("a");
    auto& b = rig.record("b");
    rig.record("c");
    auto& d = rig.record("d");
    ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
    ASSERT_TRUE(rig.daq_running()) << rig.can.host.log().toStdString();
    // Command 0x01 with counter 0x00, then the station address with its low byte first: 34 12 is
    // 0x1234, which the decoder prints as 4660.
    EXPECT_EQ(rig.ecu.commands().front(), (Bytes{0x01, 0x00, 0x34, 0x12, 0, 0, 0, 0}));
    const auto lists = rig.ecu.daq_lists();
    const auto running = std::ranges::find_if(lists, &SimulatedEcu::DaqListState::running);
    ASSERT_NE(running, lists.end());
    ASSERT_GE(running->odts.size(), 2u);
    EXPECT_EQ(running->odts[0].size(), 2u);
    EXPECT_EQ(running->odts[1].size(), 2u);
    // Four signals at two entries per ODT fill exactly two; further ODTs of the list may exist but
    // have to stay empty.
    EXPECT_EQ(std::ranges::count_if(running->odts, [](const auto& odt) { return !odt.empty(); }), 2);

    QStringList commands;
    for (const Bytes& command : rig.ecu.commands())
        commands.append(QByteArray(reinterpret_cast<const char*>(command.data()), int(command.size())).toHex());
    const QList<QByteArray> decoded = test_support::run_python(scapy_ccp_decoder, commands).trimmed().split('\n');
    EXPECT_EQ(decoded.front(), "CONNECT station_address=4660");
    EXPECT_TRUE(decoded.contains("SET_DAQ_PTR DAQ_num=0 ODT_element=0 ODT_num=0"));
    EXPECT_TRUE(decoded.contains("SET_DAQ_PTR DAQ_num=0 ODT_element=1 ODT_num=1"));
    EXPECT_FALSE(decoded.contains("SET_DAQ_PTR DAQ_num=0 ODT_element=0 ODT_num=2"));

    rig.ecu.trigger_event(1);
    // Waits for "d" first, because a.values() asks for no minimum and returns at once. A second
    // value of "a" would mean that one DTO was handled twice.
    ASSERT_FALSE(d.values(1).empty());
    EXPECT_EQ(a.values().size(), 1u) << "one receiver for the responses and the DTOs on one identifier";
    EXPECT_EQ(a.values(1)[0].to_int(), 0x12345678);
    ASSERT_FALSE(b.values(1).empty());
    EXPECT_EQ(b.values(1)[0].to_int(), 0x0102);
}

TEST(Ccp, ReconnectsToAnEcuThatFellSilent)
{
    DiagRig rig(SimulatedEcu::Protocol::ccp, 0x300, 0x301);
    rig.ecu.write(0x2010, Bytes{42});
    rig.load({"pump.a2l"});
    rig.measure({{"level", nullptr, 100}});
    rig.diag.set_fail_action(ZelFailAction::reconnect);
    rig.diag.set_reconnect_time(1);
    auto& level = rig.record("level");
    ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
    ASSERT_FALSE(level.values(1).empty());

    rig.ecu.set_faults({.silent = true});
    ASSERT_TRUE(DiagRig::wait_for([&] { return rig.can.host.logged("Reconnect - open new connection"); }))
        << rig.can.host.log().toStdString();
    // Counted while the ECU is still silent, so only a value polled over the new connection can
    // exceed it.
    const std::size_t before = level.values().size();
    rig.ecu.set_faults({});
    EXPECT_GT(level.values(before + 1).size(), before) << rig.can.host.log().toStdString();
    EXPECT_TRUE(rig.can.host.logged("Communication with target broken, reason: Timeout"));
}

TEST(Kwp, PollsThroughTheProtocolOfTheOptions)
{
    DiagRig rig(SimulatedEcu::Protocol::kwp);
    rig.ecu.write(0x2010, Bytes{42});
    // The description brings no protocol of its own into play here; both notations of hexadecimal
    // numbers, 0x7E8 and 07e0h, have to be understood.
    rig.diag.set_options("protocol=kwp2000;canrx_id=0x7E8;cantx_id=07e0h");
    rig.load({"plain.a2l"});
    rig.measure({{"level", nullptr, 50}});
    auto& level = rig.record("level");
    auto& seen = rig.can.record(rig.bus);
    rig.ecu.set_faults({.pending_answers = 1});
    ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
    ASSERT_FALSE(level.values(1).empty()) << rig.can.host.log().toStdString();
    EXPECT_EQ(level.values(1)[0].to_int(), 42);
    const auto sent = seen.texts();
    EXPECT_THAT(sent, testing::Contains(testing::StartsWith("7E0h 02 10 89")));
    EXPECT_THAT(sent, testing::Contains(testing::StartsWith("7E0h 02 10 86")));

    rig.ecu.set_faults({.refusals = {{0x23, 0x31}}});
    ASSERT_TRUE(DiagRig::wait_for([&] { return !failures(rig.can.host).empty(); }));
    EXPECT_EQ(failures(rig.can.host).front(), "Protocol error");
    // Taken after the failure and before the stop: the equal count afterwards shows that stopping
    // delivers no late value.
    const std::size_t values = level.values().size();
    rig.stop();
    EXPECT_EQ(level.values().size(), values);
}
