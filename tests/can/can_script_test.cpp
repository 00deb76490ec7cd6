/*
 * Runs scripts inside CAN interfaces and checks which hooks run for which frames, what values they
 * see and what state lasts from one measurement to the next. Scripts report through printf, and
 * the rig collects those texts for each interface, without the leading mark and over all runs. The
 * results are compared with what recorders and signal consumers on the same interface received.
 * Other tests change databases or scripts between runs, where anything remembered from before
 * would give a wrong hook or value.
 */
#include "can_databases.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal_list.h"
#include "interfaces/triggers/trigger_cond.h"
#include "interfaces/triggers/trigger_list.h"
#include "support/allocations.h"
#include "support/can_rig.h"
#include "support/gui.h"

#include <gmock/gmock.h>

#include <QScopeGuard>

using namespace test_support;
using testing::ElementsAre;

TEST(CanScript, CarriesPhysicalValuesToHooksConsumersAndConditions)
{
    const QByteArray sending = R"(
        on start {
            message NAME m;
            m.Speed.Phys = 1234.5;
            m.Temperature.Phys = -20.5;
            canSendMessage(m);
            m.Speed.Phys = 10;
            output(m);
        })";
    const QByteArray receiving = R"(
        on CanMessage NAME {
            printf("> %x %d %g %g %d\n", this.id, this.dlc, this.Speed.Phys, this.Temperature.Phys, this.Speed);
            if (this.Speed.Phys > 100)
                this.flags |= CANMSG_FLAG_FILTER;
        })";
    const struct {
        const char* name;
        std::string id_and_length;
        const char* id_text;
    } cases[] = {{"Engine", "123 8", "123h"}, {"Wide", "12345678 64", "12345678hxl"}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanRig rig;
        const auto add = [&](QByteArray script) -> ZelCanIf& {
            // The script is taken by value because replace changes it in place; the templates are
            // needed again for the next case.
            return rig.add({.database = engine_dbc,
                            .script = script.replace("NAME", c.name),
                            .adjust = [](CanSettings& settings) { settings.canfd = true; }});
        };
        add(sending);
        ZelCanIf& receiver = add(receiving);
        FrameRecorder& seen = rig.record(receiver);
        RecordingConsumer speed(receiver.signal_list().find(QString("net.%1.Speed").arg(c.name)));
        ASSERT_EQ(receiver.register_signal_consumer(&speed), 0);

        ZelTrigger& trigger = global_trigger_list().add(c.name);
        auto data = std::make_unique<ZelTriggerCondCanData>();
        // CAN2 is the receiver, the second interface added. Start and end name the same message,
        // so the range covers that one alone.
        std::tie(data->can_if, data->message_id_start, data->message_id_end) = std::tuple("CAN2", c.name, c.name);
        global_trigger_cond_list().add({.trigger = &trigger, .data = std::move(data)});
        // The trigger lists are global and outlive the test, so they are cleaned up even if an
        // assertion returns early. Conditions go first because they point to the trigger.
        const auto forget = qScopeGuard([&] {
            global_trigger_cond_list().clear();
            global_trigger_list().remove(&trigger);
        });

        ASSERT_TRUE(rig.start()) << rig.host.log().toStdString();
        EXPECT_EQ(seen.frames(1).at(0).id_text(), c.id_text);
        EXPECT_TRUE(trigger.is_set());
        rig.stop();

        EXPECT_EQ(seen.frames().size(), 1u);
        // The hook and the consumer see both messages, the recorder only the second: filtering
        // takes a frame from the receivers, not from the signals.
        EXPECT_THAT(rig.printed(receiver),
                    ElementsAre(c.id_and_length + " 1234.5 -20.5 12345", c.id_and_length + " 10 -20.5 100"));
        ASSERT_EQ(speed.values().size(), 2u);
        EXPECT_DOUBLE_EQ(speed.values()[0].to_double(), 1234.5);
        EXPECT_EQ(speed.values()[1].time, seen.frames()[0].time());
    }
}

TEST(CanScript, PicksHooksByIdentifierText)
{
    CanRig rig;
    ZelCanIf& sender = rig.add();
    // A number without a suffix is decimal, so 100 is shown as 64h, while 1e0h is 480 and not a
    // power of ten. The suffix x stands for extended, r for remote.
    ZelCanIf& receiver = rig.add({.script = R"(
        on message 100 { printf("> decimal\n"); }
        on message 1e0h{ printf("> hexadecimal\n"); this.id = 5; this.flags = CANMSG_FLAG_FILTER; }
        on CanMessage 0x64x { printf("> extended\n"); }
        on message 100r { printf("> remote\n"); }
        on message errorframe { printf("> error\n"); }
        on LinMessage * { printf("> LIN\n"); }
        on CanMessage * { printf("> any %d\n", this_message.id); })"});
    FrameRecorder& seen = rig.record(receiver);
    ASSERT_TRUE(rig.start()) << rig.host.log().toStdString();
    for (const char* text : {"100", "1e0h", "100x", "100r", "errorframe", "101"}) {
        CanFrame frame;
        frame.parse_id_text(text);
        sender.send_message(frame);
    }
    seen.frames(5);
    rig.stop();

    // The hook for the identifier runs first, then the one for any message. The error frame shows
    // identifier 0, and 101 has only the general hook. The LIN hook stays silent.
    EXPECT_THAT(rig.printed(receiver), ElementsAre("decimal", "any 100", "hexadecimal", "any 480", "extended",
                                                   "any 100", "remote", "any 100", "error", "any 0", "any 101"));
    EXPECT_THAT(seen.texts(), ElementsAre("64h", "64hx", "64hr", "ERROR FRAME", "65h"));
}

TEST(CanScript, FramesAlternatingBetweenIdentifiersRunEachItsOwnHook)
{
    CanRig rig;
    ZelCanIf& sender = rig.add();
    // Among them are identifiers whose hooks a table might keep in one place.
    ZelCanIf& receiver = rig.add({.script = R"(
        on message 1h { printf("> 1\n"); }
        on CanMessage 801hx { printf("> 801x\n"); }
        on message 2h { printf("> 2\n"); })"});
    FrameRecorder& seen = rig.record(receiver);
    ASSERT_TRUE(rig.start()) << rig.host.log().toStdString();
    // 801h and 1h agree in their lowest eleven bits, so an index made of these alone would mix
    // them up. 3h has no hook and must not run that of the frame before it.
    for (const char* text : {"1h", "801hx", "1h", "3h", "801hx", "2h", "1h"}) {
        CanFrame frame;
        frame.parse_id_text(text);
        sender.send_message(frame);
    }
    seen.frames(7);
    rig.stop();
    EXPECT_THAT(rig.printed(receiver), ElementsAre("1", "801x", "1", "801x", "2", "1"));
}

TEST(CanScript, RefusesHooksThatCouldNeverRun)
{
    // In turn: no identifier, a name without a database, hexadecimal digits without the h, a
    // standard identifier above 7ffh, two identifiers, and a message type of another bus. Each is
    // refused when the script is loaded, before any start.
    for (const char* header :
         {"message", "message Unknown", "message 7ff", "message 800h", "message 1 2", "FrMessage 1"}) {
        CanRig rig;
        const ZelCanIf& can = rig.add({.script = QByteArray("on ") + header + " { }"});
        EXPECT_FALSE(can.script_host().is_loaded()) << header;
    }
}

TEST(CanScript, StepsSignalsByRawUnitsAndStartsEachMeasurementAfresh)
{
    CanRig rig;
    ZelCanIf& can = rig.add({.database = engine_dbc, .script = R"(
        variables { message Engine m; int runs; int step = 2; char name[10] = "run"; }
        init { printf("> %d\n", canSendMessage(m)); }
        on start {
            runs += step;
            m.Temperature.Phys = 0;
            m.Temperature.Phys++;
            m.Distance = -1;
            printf("> %s %d: %d %g %g\n", name, runs, ++m.Temperature.Raw, m.Temperature.Phys, m.Distance.Phys - 4294967000.0);
            m.byte(0) = 9;
        }
        stop { output(m); })"});
    FrameRecorder& seen = rig.record(can);
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(rig.start()) << rig.host.log().toStdString();
        rig.stop();
    }

    // A step is one raw unit, worth 0.5 degrees: raw 20 is 0, Phys++ makes it 21 and ++Raw makes
    // it 22, which is 1. Distance is unsigned with 32 bits, so -1 becomes 4294967295, and 295
    // remains after the subtraction.
    const char* line = "run 2: 22 1 295";
    EXPECT_THAT(rig.printed(can), ElementsAre("-1", line, "-1", line));
    // What a script outputs also reaches the recorder on its own interface, even from the stop
    // hook. 01 60 holds the raw 22 (16 hexadecimal), and the four FF are the Distance.
    EXPECT_THAT(seen.texts(), testing::AllOf(testing::SizeIs(2), testing::Each("123h 09 00 01 60 FF FF FF FF")));
}

TEST(CanScript, IsCompiledAgainstAReloadedDatabase)
{
    CanRig rig;
    ZelCanIf& can = rig.add({.database = engine_dbc, .script = "on start { message Engine m; output(m); }"});
    FrameRecorder& seen = rig.record(can);
    const QString moved = rig.folder.write("moved.dbc", QByteArray(engine_dbc).replace("291 Engine: 8", "5 Engine: 8"));
    // The script stays the same, but its message took the identifier from the old database, so it
    // has to be compiled again. Passing the same configuration a second time changes nothing and
    // returns false.
    EXPECT_TRUE(can.apply_configuration(true, can.settings(), {moved}, can.script_file()));
    EXPECT_FALSE(can.apply_configuration(true, can.settings(), {moved}, can.script_file()));

    ASSERT_TRUE(rig.start());
    EXPECT_EQ(seen.frames(1).at(0).id, 5u);
}

TEST(CanScript, ANewMessageHoldsNothingOfEarlierVariables)
{
    CanRig rig;
    rig.add({.script = R"(
        void soil() { int junk[30]; int i; for (i = 0; i < 30; i++) junk[i] = -1; }
        void send() { CanMessage m; m.id = 2; m.dlc = 1; output(m); }
        on start {
            { int junk[30]; int i; for (i = 0; i < 30; i++) junk[i] = -1; }
            { message m; m.id = 1; m.dlc = 1; output(m); }
            soil();
            send();
        })"});
    FrameRecorder& seen = rig.record(rig.add());
    ASSERT_TRUE(rig.start());
    EXPECT_THAT(seen.texts(2), ElementsAre("1h 00", "2h 00"));
}

namespace {

// Both messages have the identifier 0x123: 2147483939 is 0x80000123, where bit 31 marks the
// extended one. The factor of 10 shows which message decoded a value.
constexpr char twin_dbc[] = R"(VERSION ""
BU_: Ecu
BO_ 291 Short: 1 Ecu
 SG_ Value : 0|8@1+ (1,0) [0|0] "" Ecu
BO_ 2147483939 Long: 1 Ecu
 SG_ Value : 0|8@1+ (10,0) [0|0] "" Ecu
)";

std::vector<double> doubles_of(const RecordingConsumer& consumer)
{
    std::vector<double> values;
    for (const ZelSignalValue& value : consumer.values())
        values.push_back(value.to_double());
    return values;
}

} // namespace

// Hooks and decoding messages are found once per identifier; what was found must not outlive the script, the
// databases or the measurement it was found in, and must hold for identifiers that come late or beyond the table.
TEST(CanScript, FindsHooksAndMessagesAnewForEachMeasurementAndForIdentifiersThatComeLate)
{
    CanRig rig;
    ZelCanIf& sender = rig.add();
    ZelCanIf& receiver = rig.add({.database = twin_dbc, .script = R"(
        on message 123h { printf("> std %d\n", this.byte(0)); }
        on message 123hx { printf("> ext %d\n", this.byte(0)); }
        on message 1fffffffhx { printf("> last %d\n", this.byte(0)); })"});
    FrameRecorder& seen = rig.record(receiver);
    {
        // These consumers live in a block of their own so that they are gone before the databases
        // with their signals are replaced below.
        RecordingConsumer short_value(receiver.signal_list().find("net.Short.Value"));
        RecordingConsumer long_value(receiver.signal_list().find("net.Long.Value"));
        ASSERT_EQ(receiver.register_signal_consumer(&short_value), 0);
        ASSERT_EQ(receiver.register_signal_consumer(&long_value), 0);
        ASSERT_TRUE(rig.start()) << rig.host.log().toStdString();
        sender.send_message(can_frame(0x123, {1}));
        sender.send_message(can_frame(0x123, {2}, CANMSG_FLAG_EXT_ID));
        // More extended identifiers than the tables keep, before the one whose hook must still be found
        constexpr uint32_t crowd = 5000;
        for (uint32_t id = 0x10000; id < 0x10000 + crowd; ++id)
            sender.send_message(can_frame(id, {0}, CANMSG_FLAG_EXT_ID));
        sender.send_message(can_frame(0x1fffffff, {3}, CANMSG_FLAG_EXT_ID));
        sender.send_message(can_frame(0x123, {4}, CANMSG_FLAG_EXT_ID));
        sender.send_message(can_frame(0x123, {5}));
        // The crowd and the five frames around it must all have arrived before the stop; otherwise
        // the last hooks might not have run.
        seen.frames(crowd + 5);
        rig.stop();

        EXPECT_THAT(rig.printed(receiver), ElementsAre("std 1", "ext 2", "last 3", "ext 4", "std 5"));
        EXPECT_THAT(doubles_of(short_value), ElementsAre(1, 5));
        EXPECT_THAT(doubles_of(long_value), ElementsAre(20, 40));
    }

    // Another script and other databases: the standard identifier loses its hook and its message moves.
    const QString moved = rig.folder.write("moved/net.dbc", QByteArray(twin_dbc).replace("291 Short", "292 Short"));
    const QString script = rig.folder.write("other.sig", R"(
        on message 123hx { printf("> ext again %d\n", this.byte(0)); }
        on message 124h { printf("> moved %d\n", this.byte(0)); })");
    ASSERT_TRUE(receiver.apply_configuration(true, receiver.settings(), {moved}, script));
    RecordingConsumer short_value(receiver.signal_list().find("net.Short.Value"));
    ASSERT_EQ(receiver.register_signal_consumer(&short_value), 0);
    // Forgets the frames of the first run, or the wait for three would be over at once.
    seen.clear();
    ASSERT_TRUE(rig.start()) << rig.host.log().toStdString();
    sender.send_message(can_frame(0x123, {6}));
    sender.send_message(can_frame(0x123, {7}, CANMSG_FLAG_EXT_ID));
    sender.send_message(can_frame(0x124, {8}));
    seen.frames(3);
    rig.stop();

    // The printed texts go on from the first run, so its five lines come first. The standard 0x123
    // with 6 has neither hook nor message now and leaves no trace.
    EXPECT_THAT(rig.printed(receiver),
                ElementsAre("std 1", "ext 2", "last 3", "ext 4", "std 5", "ext again 7", "moved 8"));
    EXPECT_THAT(doubles_of(short_value), ElementsAre(8));
}

// Under J1939 a parameter group's message stands for every source address and, below the broadcast formats, every
// destination; a hook that names the message follows it there, and one that gives a number holds for that number only.
TEST(CanScript, FollowsParameterGroupsToTheirMessagesAndHooksUnderJ1939)
{
    // Without bit 31 the identifiers are 0x0cf00400 and 0x18ea00f9. The first has the format byte
    // f0, a broadcast, so 04 belongs to the group; the second has ea, below f0, so the byte after
    // it is a destination and may differ.
    constexpr char groups_dbc[] = R"(VERSION ""
BU_: Ecu
BO_ 2364539904 EngineSpeed: 8 Ecu
 SG_ Value : 0|8@1+ (1,0) [0|0] "" Ecu
BO_ 2565472505 Request: 3 Ecu
 SG_ Value : 0|8@1+ (1,0) [0|0] "" Ecu
BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG";
BA_DEF_DEF_ "VFrameFormat" "J1939PG";
)";
    CanRig rig;
    ZelCanIf& sender = rig.add();
    ZelCanIf& receiver = rig.add({.database = groups_dbc,
                                  .script = R"(
        on message EngineSpeed { printf("> speed %d\n", this.byte(0)); }
        on message cf00417hx { printf("> from 17 %d\n", this.byte(0)); }
        on message Request { printf("> request %d\n", this.byte(0)); })",
                                  .adjust = [](CanSettings& settings) { settings.protocol = "J1939"; }});
    FrameRecorder& seen = rig.record(receiver);
    RecordingConsumer speed(receiver.signal_list().find("net.EngineSpeed.Value"));
    RecordingConsumer request(receiver.signal_list().find("net.Request.Value"));
    ASSERT_EQ(receiver.register_signal_consumer(&speed), 0);
    ASSERT_EQ(receiver.register_signal_consumer(&request), 0);
    ASSERT_TRUE(rig.start()) << rig.host.log().toStdString();

    const uint32_t identifiers[] = {
        0x0cf00400, // the message's own
        0x0cf00403, // another source
        0x0cf00417, // a source with a hook of its own
        0x18ea17f0, // another destination and source
        0x18fef100, // a group that no database names
        0x0cf00403, 0x0cf00417, 0x18ea17f0,
    };
    // Each frame carries its place in the list, counted from 1, so the printed numbers and decoded
    // values tell which frame they came from.
    for (uint8_t n = 0; n < std::size(identifiers); ++n)
        sender.send_message(can_frame(identifiers[n], {uint8_t(n + 1)}, CANMSG_FLAG_EXT_ID));
    seen.frames(std::size(identifiers));
    rig.stop();

    EXPECT_THAT(rig.printed(receiver),
                ElementsAre("speed 1", "speed 2", "from 17 3", "request 4", "speed 6", "from 17 7", "request 8"));
    // Frames 3 and 7 appear here although the hook for source 17 took the place of the named one:
    // the choice of hook has no influence on decoding.
    EXPECT_THAT(doubles_of(speed), ElementsAre(1, 2, 3, 6, 7));
    EXPECT_THAT(doubles_of(request), ElementsAre(4, 8));
}

// A script with no hook before its frames is made ready to run when the measurement starts: its first frame's hook
// allocates nothing on the receiving thread, as no later one does.
TEST(CanScript, RunsTheFirstHookOfAMeasurementWithoutAllocating)
{
    if (!allocations_are_counted())
        GTEST_SKIP() << "the sanitizers bring their own operator new";
    struct AllocationWatch final : CanFrameReceiver {
        void put(const CanFrame&) override
        {
            const int index = seen;
            // Notes the allocations so far before seen is raised, so that the waiting thread finds
            // the counts filled once it reads 3. The array has room for three frames only.
            counts[std::size_t(index)] = allocation_count();
            seen = index + 1;
        }
        std::array<std::size_t, 3> counts{};
        std::atomic<int> seen = 0;
    } watch;

    CanRig rig;
    ZelCanIf& sender = rig.add();
    ZelCanIf& receiver = rig.add({.script = "on message 2 { int length; length = this.dlc; }"});
    receiver.add_receiver(&watch);
    ASSERT_TRUE(rig.start()) << rig.host.log().toStdString();
    // Identifier 1 has no hook and sets the base count. A hook runs before the receivers get its
    // frame, so the second count includes the first run of the hook and the third count the next
    // one.
    for (const uint32_t id : {1, 2, 2})
        sender.send_message(can_frame(id, {1}));
    ASSERT_TRUE(wait_until([&] { return watch.seen == 3; }));
    rig.stop();
    receiver.remove_receiver(&watch);

    EXPECT_EQ(watch.counts[1], watch.counts[0]);
    EXPECT_EQ(watch.counts[2], watch.counts[0]);
}
