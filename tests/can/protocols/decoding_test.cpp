/*
 * Sends the same three frames to a receiver with and without the J1939 setting and compares what
 * its script hooks and a signal consumer get.
 */
#include "support/can_rig.h"

using test_support::can_frame;

namespace {

constexpr char database[] = R"(
BO_ 2364540158 EEC1: 8 ECU
 SG_ Torque : 0|8@1+ (1,0) [0|0] "" ECU
BO_ 2566844926 CCVS: 8 ECU
BA_DEF_ "ProtocolType" STRING;
BA_ "ProtocolType" "J1939";
)";

TEST(MessageProtocol, J1939FindsSignalsAndHooksWhateverTheSourceAndPriority)
{
    for (const char* protocol : {"", "J1939"}) {
        SCOPED_TRACE(protocol);
        test_support::CanRig rig;
        ZelCanIf& sender = rig.add();
        ZelCanIf& receiver = rig.add({.database = database,
                                      .script = R"(on message EEC1 { printf("> %d\n", this.Torque); }
                                                   on message 18fef1fehx { printf("> by number\n"); })",
                                      .adjust = [&](CanSettings& settings) { settings.protocol = protocol; }});
        test_support::RecordingConsumer torque(receiver.signal_list().find("net.EEC1.Torque"));
        ASSERT_EQ(receiver.register_signal_consumer(&torque), 0);
        ASSERT_TRUE(rig.start());
        sender.send_message(can_frame(0x8cf004fe, {1}));
        sender.send_message(can_frame(0x98f00417, {2}));
        sender.send_message(can_frame(0x98fef117, {3}));
        rig.stop();

        // Frame 0x98f00417 has another priority and source than EEC1, so it matches by name only
        // under J1939. The hook given by number never prints, because it wants source fe and the
        // frame comes from 17. An empty setting leaves matching exact although the database names
        // J1939.
        const auto expected = *protocol ? std::vector<std::string>{"1", "2"} : std::vector<std::string>{"1"};
        EXPECT_EQ(rig.printed(receiver), expected);
        EXPECT_EQ(torque.values().size(), expected.size());
    }
}

} // namespace
