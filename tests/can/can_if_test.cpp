#include "support/can_rig.h"

#include <gmock/gmock.h>

using namespace test_support;
using testing::ElementsAre;

TEST(CanInterface, ReceiveOnlyInterfaceReceivesButRefusesToSend)
{
    CanRig rig;
    ZelCanIf& sender = rig.add();
    ZelCanIf& listener = rig.add({.type = "CAN-RX"});
    FrameRecorder& at_sender = rig.record(sender);
    FrameRecorder& at_listener = rig.record(listener);
    ASSERT_TRUE(rig.start()) << rig.host.log().toStdString();

    EXPECT_EQ(sender.send_message(can_frame(0x123, {1, 2})), 0);
    EXPECT_THAT(at_listener.texts(1), ElementsAre("123h 01 02"));
    EXPECT_EQ(listener.send_message(can_frame(0x124)), -1);
    rig.stop();

    EXPECT_TRUE(rig.host.logged("Transmission of CAN packets not allowed"));
    EXPECT_THAT(at_sender.texts(), ElementsAre());
    EXPECT_EQ(sender.send_message(can_frame(0x123)), -1);
}
