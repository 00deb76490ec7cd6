/*
 * Runs a simulated LIN master and slaves, plus the checksum function on its own, and compares the
 * frames the nodes see with expected text. In the fixture, start() hands the master a hand-driven
 * timer wheel and a schedule table. Each run_until() then moves that wheel to an absolute time and
 * returns what the master saw since the previous call. Times passed to it must therefore grow
 * within a test. The script and checksum-model tests build their own rig and wait on real threads
 * instead.
 */
#include "base/timer_wheel.h"
#include "can/lin/lin_checksum.h"
#include "interfaces/signal_list.h"
#include "support/can_rig.h"
#include "support/gui.h"

#include <gmock/gmock.h>

using namespace test_support;
using testing::ElementsAre;

namespace {

constexpr char door_ldf[] = R"(LIN_description_file;
LIN_protocol_version = "2.1";
LIN_language_version = "2.1";
LIN_speed = 19.2 kbps;
Nodes { Master: Body, 0.5 ms, 0.1 ms; Slaves: Left, Right; }
Signals {
    Lamp: 8, 5, Body, Left;
    Horn: 8, 0, Body, Left;
    LeftPosition: 8, 0, Left, Body;
    RightPosition: 8, 0, Right, Body;
}
Frames {
    Command: 1, Body, 1 { Lamp, 0; }
    LeftState: 2, Left, 2 { LeftPosition, 8; }
    RightState: 3, Right, 2 { RightPosition, 8; }
    Alarm: 4, Body, 1 { Horn, 0; }
}
Sporadic_frames { Rare: Alarm; }
Event_triggered_frames { News: Resolve, 6, LeftState, RightState; }
Schedule_tables {
    Normal { Command delay 7.5 ms; LeftState delay 10 ms; }
    Events { News delay 10 ms; }
    Resolve { LeftState delay 10 ms; RightState delay 10 ms; }
    Service { Rare delay 10 ms; MasterReq delay 10 ms; SlaveResp delay 10 ms; }
}
)";

void as_slave(CanSettings& settings)
{
    settings.lin_master = false;
    settings.channel = "Virtual LIN #1 (Channel 2)";
}

/// A master and two slaves whose time the test moves.
class LinCluster : public testing::Test {
protected:
    // Runs before any member is destroyed, so the measurement has ended while the wheel and the
    // recorders still exist. One test has already stopped the rig by then, so a second stop must
    // do no harm.
    ~LinCluster() override { rig.stop(); }

    /// The master's timers run on a wheel that no thread drives.
    void start(const char* table)
    {
        QObject::connect(&rig.measurement, &ZelMeasurement::prepare_automatic_update, [&] {
            master.set_timer_wheel(&wheel, false);
            EXPECT_EQ(master.select_schedule_table(table), 0);
        });
        ASSERT_TRUE(rig.start()) << rig.host.log().toStdString();
        // The master's thread receives only after it has started the schedule.
        left.send_message({.flags = CANMSG_FLAG_WAKEUP});
        // A wake-up left in a recorder would end the wait in run_until() at once, so both nodes
        // that receive this one are awaited and cleared.
        bus.frames(1);
        at_right.frames(1);
        bus.clear();
        at_right.clear();
    }

    /// What the master sees up to that time, once every node has taken it in.
    std::vector<std::string> run_until(uint32_t time_ms)
    {
        wheel.advance(time_ms);
        // The wake-up marks the end of the batch: once it is the last frame in each recorder,
        // everything sent before it has arrived too. It is dropped again from the result below.
        master.send_message({.flags = CANMSG_FLAG_WAKEUP | CANMSG_FLAG_TXACK});
        for (FrameRecorder* node : {&bus, &at_left, &at_right}) {
            EXPECT_TRUE(wait_until(
                [&] { return !node->frames().empty() && node->frames().back().has_flag(CANMSG_FLAG_WAKEUP); }));
            if (node != &bus)
                node->clear();
        }
        std::vector<std::string> seen;
        for (const CanFrame& frame : bus.frames()) {
            const bool is_broken = frame.has_flag(CANMSG_FLAG_LIN_CHECKSUM);
            seen.push_back(std::to_string(frame.id) + ':' + (is_broken ? "broken" : frame.data_text()));
        }
        seen.pop_back();
        bus.clear();
        return seen;
    }

    // Declared before the rig so that it is destroyed after it; the master holds a pointer to this
    // wheel.
    ZelTimerWheel wheel;
    CanRig rig;
    ZelCanIf& left = rig.add({.type = "LIN", .database = door_ldf, .adjust = as_slave});
    ZelCanIf& right = rig.add({.type = "LIN", .database = door_ldf, .adjust = as_slave});
    ZelCanIf& master = rig.add({.type = "LIN", .database = door_ldf});
    FrameRecorder& bus = rig.record(master);
    FrameRecorder& at_left = rig.record(left);
    FrameRecorder& at_right = rig.record(right);
};

} // namespace

TEST(LinChecksum, AddsWithCarry)
{
    // The bytes add up to 0x19 with each carry added back in, and inverted that is 0xe6. The
    // enhanced form also adds the protected identifier of 1, 0xc1, which gives 0xda, inverted
    // 0x25.
    constexpr std::array<uint8_t, 4> data{0x4a, 0x55, 0x93, 0xe5};
    EXPECT_EQ(lin_checksum(1, data, false), 0xe6);
    EXPECT_EQ(lin_checksum(1, data, true), 0x25);
}

TEST_F(LinCluster, RunsSlotsAtTheirTimesWithoutDrift)
{
    start("Normal");
    EXPECT_THAT(run_until(7), ElementsAre("1:05"));
    EXPECT_THAT(run_until(8), ElementsAre("2:"));

    // The identifier may carry its parity bits. The call only replaces the data: nothing appears
    // until the next Command slot at 17.5 ms.
    EXPECT_EQ(master.send_message(can_frame(lin_protected_id(1), {9}), true), 0);
    EXPECT_THAT(run_until(17), ElementsAre());
    EXPECT_THAT(run_until(18), ElementsAre("1:09"));
    // A cycle takes 17.5 ms. After 18 ms come 99 LeftState slots and 98 Command slots, 197 in all.
    // The Command due at exactly 1750 ms shows up only in the next call, so any rounding of the
    // half milliseconds would change the count.
    EXPECT_EQ(run_until(1750).size(), 197u);
    EXPECT_THAT(run_until(1751), ElementsAre("1:09"));

    EXPECT_EQ(master.select_schedule_table("Unknown"), -1);
    EXPECT_EQ(left.select_schedule_table("Normal"), -1);
    EXPECT_EQ(master.select_schedule_table(""), 0);
    // With the schedule stopped the frame goes out directly, and its data stays in place for the
    // Command slot after the restart.
    EXPECT_EQ(master.send_message(can_frame(1, {3}, CANMSG_FLAG_TXACK), true), 0);
    EXPECT_THAT(run_until(2000), ElementsAre("1:03"));
    master.select_schedule_table("Normal");
    EXPECT_THAT(run_until(2001), ElementsAre("1:03"));
}

TEST_F(LinCluster, AnswersEventFramesOnceAndResolvesCollisions)
{
    RecordingConsumer position(master.signal_list().find("net.RightState.RightPosition"));
    master.register_signal_consumer(&position);
    start("Events");

    right.send_message(can_frame(3, {0, 40}));
    // The slave fills the first byte with the protected identifier of its own frame, 0x03 for 3;
    // 40 is 0x28. The second slot stays empty because an answer is given once per update.
    EXPECT_THAT(run_until(20), ElementsAre("6:03 28", "6:"));
    left.send_message(can_frame(2, {0, 1}));
    right.send_message(can_frame(3, {0, 41}));
    EXPECT_THAT(run_until(30), ElementsAre("6:broken"));
    // After the collision in the slot at 20 ms the Resolve table polls each slave at 30 and 40 ms,
    // then Events goes on at 50 ms.
    EXPECT_THAT(run_until(50), ElementsAre("2:42 01", "3:03 29"));
    EXPECT_THAT(run_until(60), ElementsAre("6:"));
    rig.stop();

    // One value comes from inside the event frame and one from RightState itself; the broken and
    // empty frames add none.
    ASSERT_EQ(position.values().size(), 2u);
    EXPECT_EQ(position.values()[0].to_int(), 40);
}

TEST_F(LinCluster, SendsSporadicAndDiagnosticFramesOnlyWhenThereAreAny)
{
    start("Service");
    // Slots without data for Rare and MasterReq stay silent, but the header for the slave response
    // is sent anyway and shows as an empty 61.
    EXPECT_THAT(run_until(30), ElementsAre("61:"));
    master.send_message(can_frame(4, {1}), true);
    master.send_message(can_frame(LIN_MASTER_REQUEST_ID, {2}), true);
    left.send_message(can_frame(LIN_SLAVE_RESPONSE_ID, {3}), true);
    EXPECT_THAT(run_until(90), ElementsAre("4:01", "60:02", "61:03", "61:"));
}

TEST(LinScript, DecodesASlavesResponseAndSwitchesTables)
{
    CanRig rig;
    // No table is selected, so the test relies on Normal, the only one with Command, running by
    // itself. The lamp's initial 5 comes back doubled as 10, the switch to Service then brings an
    // unanswered 61, and the slave replies to that with a wake-up.
    ZelCanIf& master = rig.add({.type = "LIN", .database = door_ldf, .script = R"(
        on LinMessage LeftState {
            printf("> %d %d\n", this.LeftPosition, linSelectScheduleTable("Service"));
        }
        on LinMessage 61r { linSelectScheduleTable(""); printf("> silent\n"); }
        on LinWakeup { printf("> awake\n"); })"});
    rig.add({.type = "LIN",
             .database = door_ldf,
             .script = R"(
        on message Command { message LeftState state; state.LeftPosition = this.Lamp * 2; output(state); }
        on LinMessage 61r { CanMessage pulse; pulse.flags = CANMSG_FLAG_WAKEUP; output(pulse); })",
             .adjust = as_slave});
    RecordingConsumer position(master.signal_list().find("net.LeftState.LeftPosition"));
    master.register_signal_consumer(&position);
    ASSERT_TRUE(rig.start()) << rig.host.log().toStdString();
    EXPECT_TRUE(wait_until([&] { return rig.host.logged("> awake"); }));
    rig.stop();

    EXPECT_THAT(rig.printed(master), testing::IsSupersetOf({"10 0", "silent", "awake"}));
    EXPECT_EQ(position.values().at(0).to_int(), 10);
}

TEST(LinChecksum, ThatOfAnotherModelMarksTheFrame)
{
    CanRig rig;
    ZelCanIf& master = rig.add({.type = "LIN", .adjust = [](CanSettings& settings) {
                                    settings.enhanced_checksum = true;
                                    // Only identifier 1 gets the enhanced checksum, so the
                                    // receiver, left at its default, flags frame 1 and accepts
                                    // frame 2.
                                    settings.enhanced_checksum_ids.set(1);
                                }});
    FrameRecorder& seen = rig.record(rig.add({.type = "LIN", .adjust = as_slave}));
    ASSERT_TRUE(rig.start());
    master.send_message(can_frame(1, {1}));
    master.send_message(can_frame(2, {1}));
    EXPECT_EQ(master.send_message(can_frame(0x101, {1})), -1);

    EXPECT_EQ(seen.frames(2).at(0).flags, CANMSG_FLAG_LIN_CHECKSUM);
    EXPECT_EQ(seen.frames(2).at(1).flags, 0u);
}
