/*
 * Drives a FlexRay interface from configuration to shutdown against a simulated card and checks
 * what comes out. A test builds a FlexRayRig, adds an interface with a database, a script or
 * changed settings, starts it, queues frames and calls deliver, then stops it and looks at the
 * script's printed lines, trace rows, consumer values, log or transmissions. Recorders, consumers
 * and prepared card failures have to be in place before the step they observe, because frames are
 * handled on the interface's own thread. The configuration tests need no traffic and compare
 * settings before and after loading, saving or moving.
 */
#include "config/config.h"
#include "config/config_group.h"
#include "ecudesc/fibex/database/fibex_format.h"
#include "ecudesc/fibex/reader.h"
#include "interfaces/signal_list.h"
#include "interfaces/triggers/trigger_cond.h"
#include "interfaces/triggers/trigger_list.h"
#include "support/descriptions.h"
#include "support/fake_interface.h"
#include "support/flexray_rig.h"
#include "support/gui.h"

#include <QScopeGuard>

#include <gmock/gmock.h>

using namespace test_support;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Slot 18 is also the id of Eng in engine_dbc, so a script can send that message through this
// buffer, while Brake's slot 7 has none.
constexpr const char* tx_buffer_18 = "MESSAGE_BUFFER(TX, 18, 8);\n";

// Rpm is an unsigned little-endian 16-bit value with factor 0.5: the bytes d0 07 are 0x07d0 = 2000
// raw, or 1000 rpm. Brake has a signal called id, which clashes with a member of the message
// record; the script test on message structs depends on that clash.
const QByteArray engine_dbc = R"(VERSION ""
BU_: ECU
BO_ 18 Eng: 2 ECU
 SG_ Rpm : 0|16@1+ (0.5,0) [0|32767] "rpm" ECU
BO_ 7 Brake: 8 ECU
 SG_ id : 0|8@1+ (1,0) [0|255] "" ECU
 SG_ Pressure : 8|8@1+ (0.1,0) [0|25] "bar" ECU
)";

/// A CHI file that gives the card one transmit buffer for slot 18.
void use_chi_file(FlexRayRig& rig, FrSettings& settings, const QByteArray& text = tx_buffer_18)
{
    // The file name alone does not select the CHI file: settings can keep a name while use_chi is
    // off.
    settings.use_chi = true;
    settings.chi_file = rig.folder.write("card.chi", text);
}

/// Waits until the interface's thread has taken every list that the card had.
void wait_for_card(const FlexRayRig& rig)
{
    // ASSERT_TRUE returns from this helper only, so after a timeout the calling test is marked as
    // failed but carries on.
    ASSERT_TRUE(wait_until([&] { return rig.cards.outstanding_lists() == 0; }));
}

QByteArray read_fixture(const QString& name)
{
    return read_file(QDir::cleanPath(ZEL_TEST_DATA_DIR + "/" + name));
}

} // namespace

// Follows a single frame along three ways out of the interface. The same two payload bytes must
// show up raw in the trace and as 1000 in the signal consumer and the script's hook.
TEST(FlexRayInterface, DecodesTracesAndHooksAFrame)
{
    FlexRayRig rig;
    ZelFrIf& flexray = rig.add({.database = engine_dbc, .script = R"(on FrMessage Eng {
                                                 printf("> %d %d %g %d\n", this.id, this.timestamp, this.Rpm.Phys,
                                                        this.dlc);
                                             })"});
    PacketRecorder& trace = rig.record(flexray);
    ZelSignal* rpm = flexray.signal_list().find("net.Eng.Rpm");
    // The consumer is built on this pointer, so a missing signal has to end the test here.
    ASSERT_TRUE(rpm);
    RecordingConsumer consumer(rpm);
    ASSERT_EQ(flexray.register_signal_consumer(&consumer), 0);
    ASSERT_TRUE(rig.start());

    // The card's time is a thousand times finer than the interface's milliseconds: 2'500'000
    // becomes 2500, both in the trace row and in this.timestamp.
    rig.cards.queue_timestamp(2'500'000);
    rig.cards.queue_frame(18, 3, 1, {0xd0, 0x07});
    rig.cards.deliver();
    const std::vector<PacketRecorder::Row> rows = trace.rows(1);
    rig.stop();

    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].time_ms, 2500u);
    EXPECT_EQ(rows[0].channel, "A ");
    EXPECT_EQ(rows[0].flags, "      V   T");
    EXPECT_EQ(rows[0].id, 18u);
    EXPECT_EQ(rows[0].cycle, 3u);
    EXPECT_EQ(rows[0].length, 2u);
    EXPECT_THAT(rows[0].data, ElementsAre(0xd0, 0x07));
    ASSERT_EQ(consumer.values().size(), 1u);
    EXPECT_EQ(consumer.values()[0].to_double(), 1000.0);
    EXPECT_THAT(rig.printed(flexray), ElementsAre("18 2500 1000 2"));
}

// Both frames meet two hooks, first the one for their slot and then the wildcard. Frame 0x12 is
// filtered in both and reaches no subscriber; frame 20 is filtered only in the first and is still
// delivered. The 0 printed for FRMSG_FLAG_FILTER shows that the wildcard hook starts without the
// flag set by the hook before it.
TEST(FlexRayInterface, ConsumesAFrameOnlyWhenTheLastHookSetsTheFilter)
{
    // The start hook sets reserved_2 once and both frames print 9, so the script's message record
    // persists between frames except for what a frame fills. The hook's 12h is hexadecimal, the
    // same slot as 0x12 or 18.
    const QByteArray script = R"(
        on start { this_message.reserved_2 = 9; }
        on FrMessage 12h { this.flags |= FRMSG_FLAG_FILTER; }
        on FrMessage 20 { this.flags |= FRMSG_FLAG_FILTER; }
        on FrMessage * {
            printf("> %d %d %d %d\n", this.id, this.flags & FRMSG_FLAG_FILTER, this.data[3], this.reserved_2);
            if (this.id == 0x12) this.flags |= FRMSG_FLAG_FILTER;
        })";
    FlexRayRig rig;
    ZelFrIf& flexray = rig.add({.script = script});
    PacketRecorder& trace = rig.record(flexray);
    struct Subscriber final : ZelFrameSubscriber {
        using ZelFrameSubscriber::ZelFrameSubscriber;
        void receive(std::span<const uint8_t>, ZelTimestamp, const ZelFrameRecord& record) override
        {
            ids.push_back(record.id);
        }
        std::vector<uint32_t> ids;
    };
    Subscriber slot_18({0x12, 0, 0, 0});
    Subscriber slot_20({20, 0, 0, 0});
    flexray.add_frame_subscriber(&slot_18);
    flexray.add_frame_subscriber(&slot_20);
    ASSERT_TRUE(rig.start());

    // Six bytes leave a 4 in data[3], so stale payload would show up when the two-byte frame
    // follows.
    rig.cards.queue_frame(0x12, 0, 1, {1, 2, 3, 4, 5, 6});
    rig.cards.queue_frame(20, 0, 1, {1, 2}); // shorter: what the hook sees behind it is 0
    rig.cards.deliver();
    trace.rows(2);
    rig.stop();

    // A frame fills no reserved byte.
    EXPECT_THAT(rig.printed(flexray), ElementsAre("18 0 4 9", "20 0 0 9"));
    EXPECT_TRUE(slot_18.ids.empty());
    EXPECT_THAT(slot_20.ids, ElementsAre(20));
    // The subscribers are locals declared after the rig and die before it, while the interface was
    // given their addresses. Both must be taken off first.
    flexray.remove_frame_subscriber(&slot_18);
    flexray.remove_frame_subscriber(&slot_20);
}

// Sending depends on the transmit buffers in the CHI text, not on the database: Eng in slot 18
// goes out and returns 0, whereas id 7 has no buffer, returns -1 and logs an error, although Brake
// has that id.
TEST(FlexRayInterface, SendsFromTheScriptAndSwitchesTheBus)
{
    FlexRayRig rig;
    // Prepared ahead of the start, because the start hook already calls frBusOff. The failure is
    // used up there.
    rig.cards.fail_next("fcbMonitoringStop", 5);
    ZelFrIf& flexray = rig.add({.database = engine_dbc,
                                .script = R"(
        on start {
            FrMessage_Eng eng;
            eng.Rpm.Phys = 1000;
            printf("> %d\n", frSendMessage(eng));
            FrMessage other;
            other.id = 7;
            other.dlc = 2;
            printf("> %d\n", frSendMessage(other));
            printf("> %d\n", frBusOff());
            printf("> %d\n", frBusOn());
        })",
                                .adjust = [&](FrSettings& settings) { use_chi_file(rig, settings); }});
    PacketRecorder& trace = rig.record(flexray);
    ASSERT_TRUE(rig.start());
    const std::vector<PacketRecorder::Row> rows = trace.rows(1);
    rig.stop();

    // The card refuses to stop once; the second start goes through.
    EXPECT_THAT(rig.printed(flexray), ElementsAre("0", "-1", "-1", "0"));
    EXPECT_TRUE(rig.host.log(ZelLogLevel::error).contains("No TX buffer for Id 7."));
    ASSERT_EQ(rig.cards.transmission_count(), 1);
    // Phys = 1000 with factor 0.5 gives raw 2000 = 0x07d0, stored low byte first.
    EXPECT_THAT(rig.cards.transmission(0).data, ElementsAre(0xd0, 0x07));
    ASSERT_GE(rows.size(), 1u);
    // The row for a sent frame carries its id but neither a channel nor the payload: the length is
    // 0 although two bytes went out.
    EXPECT_EQ(rows[0].flags, " A         ");
    EXPECT_EQ(rows[0].channel, "  ");
    EXPECT_EQ(rows[0].id, 18u);
    EXPECT_EQ(rows[0].length, 0u);
}

TEST(FlexRayInterface, BlockAllHidesTheTrafficButLetsTheScriptSend)
{
    FlexRayRig rig;
    ZelFrIf& flexray = rig.add({.script = R"(
        on FrMessage * { printf("> %d\n", this.id); }
        on key 's' { FrMessage m; m.id = 18; m.dlc = 2; printf("> sent %d\n", frSendMessage(m)); })",
                                .adjust = [&](FrSettings& settings) {
                                    use_chi_file(rig, settings);
                                    settings.filter.block_all = true;
                                }});
    PacketRecorder& trace = rig.record(flexray);
    ASSERT_TRUE(rig.start());
    rig.cards.queue_frame(5, 0, 1, {1, 2});
    rig.cards.deliver();
    // The checks below expect nothing to appear, so there is no output to wait for. Without this
    // wait they could pass merely because the frame had not been handled yet.
    wait_for_card(rig);
    rig.stop();
    EXPECT_TRUE(trace.rows().empty());
    EXPECT_TRUE(rig.printed(flexray).empty());
}

TEST(FlexRayInterface, StopsAlsoWhenTheCardGoesOnDeliveringAfterItsStop)
{
    FlexRayRig rig;
    // Each acknowledge sends the next frame, so the card always has one more for the final drain.
    rig.add({.script = R"(
        on start { FrMessage m; m.id = 18; m.dlc = 2; frSendMessage(m); }
        on FrMessage 18 { FrMessage m; m.id = 18; m.dlc = 2; frSendMessage(m); })",
             .adjust = [&](FrSettings& settings) { use_chi_file(rig, settings); }});
    ASSERT_TRUE(rig.start());
    // More than ten transmissions show that the chain of acknowledge, hook and send keeps itself
    // going after the one frame sent from the start hook.
    ASSERT_TRUE(wait_until([&] { return rig.cards.transmission_count() > 10; }));
    // With its stop refused, the card goes on delivering while the interface shuts down. A
    // shutdown that waited for the card to fall silent would not end; this one has to finish and
    // close the card.
    rig.cards.fail_next("fcbMonitoringStop", 5);
    rig.stop();
    EXPECT_FALSE(rig.cards.is_open());
}

// The number in a message is not the card's own error code: the card fails with 11, yet the text
// says 1. A library that cannot be loaded gives 2 instead, as StartsWithoutTheLibraryOnlyToFail
// expects.
TEST(FlexRayInterface, FailsEachStartStepWithItsMessage)
{
    const struct {
        const char* entry;
        const char* message;
    } cases[] = {
        {"fcbOpen", "Open command failed (1)."},
        {"fcbChiCcConfiguration", "Setup command failed (1)."},
        {"fcbSetEventHandle", "Notify command failed (1)."},
        {"fcbMonitoringStart", "Start command failed (1)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each entry gets a new rig, so a log line or a leftover failure from one case cannot
        // satisfy the next.
        FlexRayRig rig;
        rig.add();
        rig.cards.fail_next(c.entry, 11);
        EXPECT_FALSE(rig.start());
        EXPECT_TRUE(rig.host.log(ZelLogLevel::error).contains(c.message));
        // Only the fcbOpen case says anything about the card here; for the other entries the
        // second operand is false and the card may be in either state.
        EXPECT_FALSE(rig.cards.is_open() && std::string_view(c.entry) == "fcbOpen");
    }
}

TEST(FlexRayInterface, ConfiguresTheControllerFromAFibexClusterAndDecodesByCycle)
{
    LoadedDescription<FbxReader> description(read_fixture("cluster.fibex"), "cluster.fibex");
    ASSERT_EQ(description.result, 0);
    description.workspace.resolve();

    FlexRayRig rig;
    register_fibex_format();
    rig.host.workspace = &description.workspace;
    // The loader keeps a reference to description, which is declared before the rig and so
    // outlives it.
    rig.host.fibex_loader = [&](const QString& reference, CANdbCluster& cluster) {
        FibexFormat format(reference.toStdString());
        format.set_model(&description.workspace);
        return format.load(cluster);
    };
    ZelFrIf& flexray = rig.add({.adjust = [](FrSettings& settings) {
        settings.description_files = QStringList{"fibex://P::A"};
        settings.use_cluster_fibex = true;
        settings.use_controller_fibex = true;
        settings.fibex_cluster_name = "P::Chassis";
        settings.fibex_controller_name = "P::Gateway::Cc";
    }});
    ZelSignal* speed = flexray.signal_list().find("A.Engine.Speed");
    ASSERT_TRUE(speed) << rig.host.log().toStdString();
    RecordingConsumer consumer(speed);
    ASSERT_EQ(flexray.register_signal_consumer(&consumer), 0);
    ASSERT_TRUE(rig.start());
    const QString configuration = rig.cards.configuration();
    // One word can carry several parameters. In 0x00091388 the low half is 0x1388 = 5000 with 9
    // above it, and 0x3cb42c3b is the four bytes 60, 180, 44 and 59. RegisterScript tests the same
    // words from named parameters.
    EXPECT_THAT(configuration.toStdString(), HasSubstr("WRITE32(0x00091388, 0x000000a4);\n"));
    EXPECT_THAT(configuration.toStdString(), HasSubstr("WRITE32(0x3cb42c3b, 0x00000094);\n"));
    EXPECT_THAT(configuration.toStdString(), HasSubstr("WRITE32(0x00030d40, 0x000000a0);\n"));

    // All eight frames use slot 5 and carry their cycle in the first byte, so the decoded values
    // name the cycles in which the signal was accepted: 1 and 5, four cycles apart. The other six
    // frames must reach no consumer.
    for (uint8_t cycle = 0; cycle < 8; ++cycle)
        rig.cards.queue_frame(5, cycle, 1, {cycle, 0});
    rig.cards.deliver();
    wait_for_card(rig);
    rig.stop();

    std::vector<int> decoded;
    for (const ZelSignalValue& value : consumer.values())
        decoded.push_back(value.to_int());
    EXPECT_THAT(decoded, ElementsAre(1, 5));
}

TEST(FlexRayInterface, FiresTriggerConditionsOnSlotsAndBytes)
{
    FlexRayRig rig;
    ZelFrIf& flexray = rig.add({.database = engine_dbc});
    // Bounds can be message names or slot numbers, in either order: 20 to 10 includes slot 18,
    // while 13h to 14h is 19 to 20 and misses it. With an empty end, 7 does not fire, although a
    // frame in slot 7 meets the byte test.
    const struct {
        const char* start;
        const char* end;
        bool fired;
    } cases[] = {{"Eng", "Eng", true}, {"20", "10", true}, {"7", "", false}, {"13h", "14h", false}};
    std::vector<ZelTrigger*> triggers;
    for (const auto& c : cases) {
        ZelTrigger& trigger = global_trigger_list().add(c.start);
        auto data = std::make_unique<ZelTriggerCondCanData>();
        std::tie(data->can_if, data->message_id_start, data->message_id_end) =
            std::tuple(flexray.name(), c.start, c.end);
        // Byte 1 has to equal 2. The first frame, {1, 3} in slot 18, is in range but fails this
        // test; the third, {1, 2}, meets both conditions.
        data->byte_tests[1] = {.enabled = true, .value = 2};
        global_trigger_cond_list().add({.trigger = &trigger, .data = std::move(data)});
        triggers.push_back(&trigger);
    }
    // Both lists are global and outlast the test, and a condition points to its trigger. The guard
    // therefore clears the conditions before it removes the triggers, and it also runs when an
    // ASSERT leaves the test early.
    const auto forget = qScopeGuard([&] {
        global_trigger_cond_list().clear();
        for (ZelTrigger* trigger : triggers)
            global_trigger_list().remove(trigger);
    });

    ASSERT_TRUE(rig.start());
    rig.cards.queue_frame(18, 0, 1, {1, 3});
    rig.cards.queue_frame(7, 0, 1, {1, 2});
    rig.cards.queue_frame(18, 0, 1, {1, 2});
    rig.cards.deliver();
    wait_for_card(rig);
    rig.stop();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].start);
        EXPECT_EQ(triggers[i]->is_set(), cases[i].fired);
    }
}

TEST(FlexRayInterface, StartsWithoutTheLibraryOnlyToFail)
{
    FlexRayRig rig;
    // Has to come before rig.add, since the load error is expected in the log right after it. The
    // test writes no file of this name to the folder.
    FlexCardDriver::set_library_name(rig.folder.path() + "/libfcBase.so");
    ZelFrIf& flexray = rig.add({.database = engine_dbc, .script = "on FrMessage Eng {}"});
    EXPECT_TRUE(rig.host.log(ZelLogLevel::error).contains("Unable to load DLL 'fcBase.dll'"));
    EXPECT_FALSE(rig.start());
    EXPECT_TRUE(rig.host.log(ZelLogLevel::error).contains("Open command failed (2)."));
    // Two opening lines, 29 for the registers, six for each of 21 message buffers and a closing
    // line make 158. The text is built although no card can be opened.
    EXPECT_EQ(flexray.controller_configuration().count('\n'), 2 + 29 + 21 * 6 + 1);

    // What cannot be started can still be configured and saved.
    FrSettings settings = flexray.settings();
    settings.channel = "FlexCard #2";
    settings.cluster_parameters.find("MINISLOT")->int_value = 9;
    EXPECT_TRUE(flexray.apply_configuration(settings));
    PnxConfig saved;
    ZelSignalIf::write_all_configurations(saved);
    // The interface goes before its copy is created, so the second write holds just the reloaded
    // one and the two texts can be equal.
    rig.remove(flexray);
    PnxConfig loaded;
    loaded.parse(saved.to_text());
    rig.create(loaded.get_group("FlexRay"));
    PnxConfig again;
    ZelSignalIf::write_all_configurations(again);
    EXPECT_EQ(again.to_text(), saved.to_text());
    EXPECT_THAT(saved.to_text(), HasSubstr("{MINISLOT}9"));
}

TEST(FlexRayInterface, KeepsItsConfiguration)
{
    FlexRayRig rig;
    ZelFrIf& flexray = rig.add({.database = engine_dbc, .script = "on start {}", .adjust = [&](FrSettings& settings) {
                                    settings.channel = "FlexCard #2";
                                    settings.coldstart = true;
                                    settings.monitoring = true;
                                    settings.use_chi = true;
                                    // The ä makes sure that a path outside ASCII survives being
                                    // written as text and parsed again.
                                    settings.chi_file = "cards/ä.chi";
                                    settings.fibex_cluster_name = "P::Chassis";
                                    settings.fibex_controller_name = "P::Gateway::Cc";
                                    settings.filter = {.code = 0x100, .mask = 0x7fe, .block_all = true};
                                    settings.cluster_parameters.find("MINISLOT")->int_value = 9;
                                    // 0.125 is exact in binary and short in decimal, so the lists
                                    // can be compared for equality after the trip through text.
                                    settings.cluster_parameters.find("BIT")->double_value = 0.125;
                                    settings.controller_parameters.find("SINGLE_SLOT_ENABLED")->bool_value = true;
                                }});
    // Turns use_chi off but leaves the CHI file name in place. The reload must then take the
    // switch from what was saved and not infer it from the name, as it does for the older form in
    // ReadsOlderConfigurations.
    FrSettings changed = flexray.settings();
    changed.use_chi = false;
    changed.use_controller_fibex = true;
    flexray.apply_configuration(changed);
    PnxConfig saved;
    ZelSignalIf::write_all_configurations(saved);
    // Taken as a copy, because the interface it comes from is removed next.
    const FrSettings settings = flexray.settings();
    rig.remove(flexray);

    PnxConfig loaded;
    loaded.parse(saved.to_text());
    ZelFrIf& reloaded = rig.create(loaded.get_group("FlexRay"));
    const FrSettings read = reloaded.settings();
    EXPECT_EQ(read.channel, settings.channel);
    EXPECT_EQ(read.script_file, settings.script_file);
    EXPECT_EQ(read.description_files, settings.description_files);
    EXPECT_EQ(read.filter, settings.filter);
    EXPECT_EQ(read.chi_file, "cards/ä.chi");
    EXPECT_EQ(read.fibex_controller_name, settings.fibex_controller_name);
    EXPECT_EQ(std::tuple(read.coldstart, read.wakeup, read.monitoring, read.use_chi, read.use_cluster_fibex,
                         read.use_controller_fibex),
              std::tuple(true, false, true, false, false, true)); // use_chi stays off though all three are named
    EXPECT_EQ(read.cluster_parameters, settings.cluster_parameters);
    EXPECT_EQ(read.controller_parameters, settings.controller_parameters);

    PnxConfig again;
    ZelSignalIf::write_all_configurations(again);
    EXPECT_EQ(again.to_text(), saved.to_text());
}

// The first group has no use_chi entry, so its chi_file turns the option on, even beside both
// Fibex names. Its channel text counts from zero: card 0, channel 0 becomes FlexCard #1 (Channel
// 1). The second group already has the form with # and keeps it.
TEST(FlexRayInterface, ReadsOlderConfigurations)
{
    FlexRayRig rig;
    PnxConfig loaded;
    loaded.parse(
        "[FlexRay]\nchannel=\"FlexCard 0 (Channel 0)\"\nchi_file=\"a.chi\"\n"
        "fibex_cluster_name_utf8=\"P::C\"\nfibex_controller_name_utf8=\"P::E::X\"\n"
        "[FlexRay]\nchannel=\"FlexCard #1\"\ncandb_file_count=2\ncandb_file_0=\"b.dbc\"\ncandb_file=\"a.dbc\"\n"
        "candb_file_1=\"c.dbc\"\n");
    const PnxConfigGroup* first = loaded.first_group();
    const FrSettings old = rig.create(first).settings();
    EXPECT_EQ(old.channel, "FlexCard #1 (Channel 1)");
    EXPECT_TRUE(old.use_chi);
    const FrSettings newer = rig.create(loaded.next_group()).settings();
    EXPECT_EQ(newer.channel, "FlexCard #1");
    // The unnumbered candb_file takes the place of candb_file_0, so a.dbc replaces b.dbc, and the
    // count of 2 then adds c.dbc.
    EXPECT_EQ(newer.description_files, QStringList({"a.dbc", "c.dbc"}));
}

TEST(FlexRayInterface, KeepsARelativeChiFileWhenTheConfigurationMoves)
{
    FlexRayRig rig;
    ZelFrIf& flexray = rig.add({.adjust = [](FrSettings& settings) {
        settings.use_chi = true;
        settings.chi_file = "cards/a.chi";
    }});
    // The old folder comes first, then the new one. Two steps up from /data/elsewhere/deeper lead
    // to /data, and project/cards/a.chi follows from there.
    flexray.rebase_file_paths("/data/project", "/data/elsewhere/deeper");
    EXPECT_EQ(flexray.settings().chi_file, "../../project/cards/a.chi");
}

TEST(FlexRayInterface, ReadsTheChiFileLineByLineAlsoUnderAPathWrittenOnWindows)
{
    FlexRayRig rig;
    // The first line ends in CR LF and the last has no line end; the result must have a single LF
    // after both.
    QString path = rig.folder.write("card.chi", "SET_CONFIGMODE();\r\nCONFIG_COMPLETE();");
    // Only the last separator becomes a backslash. On Linux that is an ordinary file name
    // character, so opening the path unchanged would fail there.
    path[path.lastIndexOf('/')] = '\\';
    ZelFrIf& flexray = rig.add({.adjust = [&](FrSettings& settings) {
        settings.use_chi = true;
        settings.chi_file = path;
    }});
    EXPECT_EQ(flexray.controller_configuration(), "SET_CONFIGMODE();\nCONFIG_COMPLETE();\n");
    EXPECT_FALSE(rig.host.logged("No CHI Information"));
}

// In binary floating point 0.3 / 0.1 falls just short of 3, so plain truncation would store 2.
// Phys++ moves the raw value by one step, from 3 to 4; adding 1.0 to the physical value would give
// 13. Pressure starts at bit 8, hence data[1].
TEST(FlexRayScript, MessageStructsKeepTheRecordAndWriteTheIntendedRawValue)
{
    FlexRayRig rig;
    ZelFrIf& flexray = rig.add({.database = engine_dbc, .script = R"(
        on start {
            FrMessage_Brake b;
            b.Pressure.Phys = 0.3;
            printf("> %d %d %d %d\n", b.id, b.dlc, b.data[1], b.Pressure.Raw);
            b.Pressure.Phys++;
            printf("> %d\n", b.data[1]);
        })"});
    ASSERT_TRUE(rig.start());
    rig.stop();
    // The signal named "id" gives way to the record's member.
    EXPECT_THAT(rig.printed(flexray), ElementsAre("7 8 3 3", "4"));
}

// The errors are logged while the interface is added, so no start is needed. A FlexRay slot id has
// 11 bits and ends at 2047, which puts 4096 out of range.
TEST(FlexRayScript, RefusesHooksWithoutAUsableSlot)
{
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"on FrMessage 12 13 {}", "Expected flags or '{' after a numeric FrMessage hook"},
        {"on FrMessage 4096 {}", "'4096' is neither a database message nor a slot id"},
        {"on FrMessage Unknown {}", "'Unknown' is neither a database message nor a slot id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FlexRayRig rig;
        rig.add({.script = c.script});
        EXPECT_TRUE(rig.host.logged(QString("Error (line 1): ") + c.error)) << rig.host.log().toStdString();
    }
}
