#include "diag/canmatrix_decoder.h"
#include "diag/diag_rig.h"
#include "diag/masters/ecu_master.h"
#include "interfaces/runtime_events.h"
#include "support/programs.h"

#include <QFileInfo>

#include <gmock/gmock.h>

#include <thread>

using test_support::DiagRig;
using test_support::failures;
using test_support::SimulatedEcu;
using testing::Contains;
using testing::HasSubstr;

namespace {

using Bytes = std::vector<uint8_t>;

class XcpOnCan : public testing::Test {
protected:
    XcpOnCan()
    {
        rig.ecu.set_byte_order(SimulatedEcu::ByteOrder::motorola);
        rig.ecu.write(0x1000, Bytes{0x01, 0x90});
        rig.ecu.write(0x1004, Bytes{0x3f, 0xc0, 0x00, 0x00});
        rig.ecu.write(0x1008, Bytes{0xa5});
        rig.load({"engine.a2l"});
        rig.measure({{"speed", "10ms"}, {"ratio"}, {"flags"}});
    }

    DiagRig rig{SimulatedEcu::Protocol::xcp_on_can};
};

} // namespace

TEST_F(XcpOnCan, DeliversMeasuredAndPolledValues)
{
    auto& speed = rig.record("speed");
    auto& ratio = rig.record("ratio");
    ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
    ASSERT_TRUE(rig.daq_running()) << rig.can.host.log().toStdString();
    EXPECT_TRUE(rig.can.host.logged("Using XCP on CAN"));
    EXPECT_EQ(rig.ecu.commands().front(), (Bytes{0xff, 0x00, 0, 0, 0, 0, 0, 0}));

    rig.ecu.trigger_event(1);
    rig.ecu.trigger_event(1);
    const auto values = speed.values(2);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(values[0].to_double(), 100.0);
    ASSERT_FALSE(ratio.values(1).empty());
    EXPECT_DOUBLE_EQ(ratio.values(1)[0].to_double(), 1.5);

    rig.stop();
    EXPECT_EQ(rig.ecu.commands().back()[0], 0xfe);
    EXPECT_FALSE(rig.ecu.is_connected());
}

TEST_F(XcpOnCan, WritesPhysicalValuesAndOnlyTheCodingsBits)
{
    rig.ecu.write(0x1000, Bytes{0, 0});
    rig.record("speed");
    rig.record("flags");
    ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
    ASSERT_TRUE(rig.daq_running());
    const ZelSignalList& list = rig.diag.signal_list();
    ASSERT_EQ(rig.diag.write_signal(list.find("speed"), ZelSignalValue(100, {})), 0);
    ASSERT_EQ(rig.diag.write_signal(list.find("flags"), ZelSignalValue(3, {})), 0);
    EXPECT_TRUE(DiagRig::wait_for([&] { return rig.ecu.read(0x1000, 2) == Bytes{0x01, 0x90}; }));
    EXPECT_TRUE(DiagRig::wait_for([&] { return rig.ecu.read(0x1008, 1) == Bytes{0xa3}; }));
    Bytes shadow(9);
    EXPECT_TRUE(
        DiagRig::wait_for([&] { return rig.diag.shadow_image().read(0x1000, shadow) == 0 && shadow[8] == 0xa3; }));
    EXPECT_EQ(shadow[0], 0x01);
    EXPECT_EQ(shadow[1], 0x90);
}

TEST(DiagStart, RefusesASetUpThatCannotWork)
{
    const struct {
        const char* what;
        std::function<void(DiagRig&)> arrange;
        const char* error;
    } cases[] = {
        {"no description", [](DiagRig&) {}, "No working set available."},
        {"no protocol", [](DiagRig& rig) { rig.load({"gearbox.odx"}); }, "No protocol description available."},
        {"no bus for the transports",
         [](DiagRig& rig) {
             rig.load({"engine.a2l"});
             rig.diag.set_options("");
             rig.diag.set_channel_name("Nowhere1");
         },
         "No transport description available."},
        {"inactive bus",
         [](DiagRig& rig) {
             rig.load({"engine.a2l"});
             rig.bus.set_active(false);
         },
         "Can't use inactive hardware interface 'CAN 1'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiagRig rig(SimulatedEcu::Protocol::xcp_on_can);
        c.arrange(rig);
        EXPECT_FALSE(rig.start());
        EXPECT_THAT(rig.can.host.log(ZelLogLevel::error).toStdString(), HasSubstr(c.error));
    }
}

TEST(DiagStart, GivesEachRasterOfAProtocolWithoutDaqListsAListThatTakesTheChannelOfItsFirstSignal)
{
    DiagRig rig(SimulatedEcu::Protocol::xcp_on_can);
    rig.ecu.set_byte_order(SimulatedEcu::ByteOrder::motorola);
    rig.ecu.write(0x1000, Bytes{0x01, 0x90});
    rig.ecu.write(0x100c, Bytes{0xff, 0x38});
    QByteArray text = test_support::diag_fixture("engine.a2l");
    text.replace("DYNAMIC 2 2 0", "DYNAMIC 3 3 0");
    text.replace("/begin EVENT \"10ms\" \"r10\" 1 DAQ 1 10 6 0 /end EVENT",
                 "/begin EVENT \"10ms\" \"r10\" 1 DAQ 1 10 6 0 /end EVENT "
                 "/begin EVENT \"100ms\" \"r100\" 2 DAQ 1 100 6 0 /end EVENT "
                 "/begin EVENT \"1s\" \"r1000\" 3 DAQ 1 1000 6 0 /end EVENT");
    rig.diag.set_description_files({rig.can.folder.write("rasters.a2l", text)});
    rig.measure({{"speed", "10ms"}, {"torque", "100ms"}});
    auto& speed = rig.record("speed");
    auto& torque = rig.record("torque");
    ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
    ASSERT_TRUE(rig.daq_running()) << rig.can.host.log().toStdString();
    EXPECT_TRUE(rig.can.host.logged("Creating Default DAQ List"));

    std::vector<uint32_t> channels;
    for (const auto& list : rig.diag.protocol_handler()->daq_lists())
        channels.push_back(list->event_channel());
    EXPECT_THAT(channels, testing::UnorderedElementsAre(1u, 2u, uint32_t(-1)));
    rig.ecu.trigger_event(2);
    const auto values = torque.values(1);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].to_int(), -200);
    rig.ecu.trigger_event(1);
    ASSERT_EQ(speed.values(1).size(), 1u);
    EXPECT_DOUBLE_EQ(speed.values()[0].to_double(), 100.0);
    EXPECT_EQ(torque.values().size(), 1u);
}

TEST_F(XcpOnCan, UnlocksTheDaqResourceWithAKeyFromALibraryAndNeverShowsTheKey)
{
    rig.ecu.set_seed({1, 2, 3, 4, 5, 6});
    rig.ecu.set_daq_locked(true);
    rig.diag.set_dll_file(test_support::beside_programs("seed_key_xor.so"));
    auto& speed = rig.record("speed");
    ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
    ASSERT_TRUE(rig.daq_running()) << rig.can.host.log().toStdString();
    rig.ecu.trigger_event(1);
    EXPECT_FALSE(speed.values(1).empty());

    const auto commands = rig.ecu.commands();
    const auto unlock = std::ranges::find(commands, 0xf7, [](const Bytes& command) { return command[0]; });
    ASSERT_NE(unlock, commands.end());
    EXPECT_EQ(*unlock, (Bytes{0xf7, 6, 1 ^ 0x5a, 2 ^ 0x5a, 3 ^ 0x5a, 4 ^ 0x5a, 5 ^ 0x5a, 6 ^ 0x5a}));
    const QString log = rig.can.host.log();
    EXPECT_TRUE(log.contains("Test Seed&Key"));
    EXPECT_FALSE(log.contains("5b 58 59 5e 5f 5c", Qt::CaseInsensitive)) << log.toStdString();
    EXPECT_FALSE(log.contains("5B 58 59 5E 5F 5C", Qt::CaseInsensitive)) << log.toStdString();
}

TEST_F(XcpOnCan, StopsTheMeasurementWithTheReasonOfEachFaultOfTheEcu)
{
    rig.diag.set_dll_file(test_support::beside_programs("seed_key_xor.so"));
    rig.ecu.set_daq_locked(true);
    rig.record("speed");
    const struct {
        const char* what;
        SimulatedEcu::Faults faults;
        const char* reason;
    } cases[] = {
        {"wrong key", {.wrong_keys = true}, "Access denied"},
        {"refused ALLOC_ODT", {.refusals = {{0xd4, 0x22}}}, "Invalid address"},
        {"short answers", {.short_answers = true}, "Protocol error"},
        {"late answers", {.late_answers = true}, "Timeout"},
        {"silence", {.silent = true}, "Timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.ecu.set_faults(c.faults);
        const std::size_t before = failures(rig.can.host).size();
        ASSERT_TRUE(rig.start());
        EXPECT_TRUE(DiagRig::wait_for([&] { return failures(rig.can.host).size() > before; }));
        rig.stop();
        ASSERT_GT(failures(rig.can.host).size(), before);
        EXPECT_EQ(failures(rig.can.host).back(), c.reason);
        EXPECT_FALSE(std::ranges::any_of(rig.ecu.daq_lists(), &SimulatedEcu::DaqListState::running));
    }
}

TEST_F(XcpOnCan, GivesItsScriptTheEcusMemory)
{
    rig.ecu.write(0x2000, Bytes{0x12, 0x34});
    for (uint8_t index = 0; index < 20; ++index)
        rig.ecu.write(0x3000 + index, Bytes{uint8_t(index + 1)});
    rig.diag.set_script_file(rig.can.folder.write("memory.sig", R"(
variables { byte data[20]; }
on start {
    printf("> %x\n", target_read_word(0x2000));
    printf("> %d %d %d\n", diagReadMemory(0x3000, data, 20), data[0], data[19]);
    printf("> %d %d %d\n", diagReadMemory(0x3000, data, 21), diagReadMemory(0x3000, data, -1), diagSendRequest(data, 1));
    printf("> %d\n", target_write_long(0x2000, 0x01020304));
}
on stopped { printf("> %x\n", target_read_word(0x2000)); }
)"));
    ASSERT_EQ(rig.diag.reload_script(), 0) << rig.can.host.log().toStdString();
    ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
    const QString prefix = rig.diag.display_name() + ": > ";
    ASSERT_TRUE(DiagRig::wait_for([&] { return test_support::logged_lines(rig.can.host, prefix).size() == 4; }))
        << rig.can.host.log().toStdString();
    EXPECT_THAT(test_support::logged_lines(rig.can.host, prefix),
                testing::ElementsAre("1234", "0 1 20", "-1 -1 -1", "0"));
    EXPECT_EQ(rig.ecu.read(0x2000, 4), (Bytes{1, 2, 3, 4}));
    const auto commands = rig.ecu.commands();
    const auto uploads_of_data = std::ranges::count_if(commands, [](const Bytes& command) {
        return command[0] == 0xf4 && command[4] == 0x00 && command[5] == 0x00 && command[6] == 0x30;
    });
    EXPECT_EQ(uploads_of_data, 3);

    rig.stop();
    EXPECT_EQ(test_support::logged_lines(rig.can.host, prefix).back(), "102") << "the stop hook reaches the ECU too";
}

TEST_F(XcpOnCan, StartsAndStopsUnderTrafficAlsoWhileTheEcuIsSilent)
{
    auto& speed = rig.record("speed");
    rig.record("ratio");
    std::atomic<bool> done = false;
    std::jthread traffic([&] {
        while (!done)
            rig.ecu.trigger_event(1);
    });
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        const bool silent = round % 10 == 9;
        rig.ecu.set_faults({.silent = silent});
        ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
        if (!silent) {
            ASSERT_TRUE(rig.daq_running());
        }
        const auto started = std::chrono::steady_clock::now();
        rig.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << "the stop waited for the ECU";
    }
    done = true;
    EXPECT_FALSE(speed.values().empty());
}

TEST_F(XcpOnCan, DescribesItsDtosForAnotherTool)
{
    rig.ecu.set_timestamp_size(2);
    rig.ecu.write(0x100a, Bytes{0x12, 0x34});
    rig.ecu.write(0x100c, Bytes{0xff, 0x38});
    rig.measure({{"speed", "10ms"}, {"ratio", "10ms"}, {"mapped", "10ms"}, {"torque", "10ms"}});
    const QString dbc = rig.can.folder.path() + "/dto.dbc";
    const QString script = rig.can.folder.path() + "/setup.sig";
    rig.diag.set_output_files(dbc, script, {});
    rig.diag.set_generate_output_files(true);
    rig.diag.set_options("setup_interface;generate_script_for_jovix");
    std::map<std::string, test_support::ValueRecorder*> recorders;
    for (const char* name : {"speed", "ratio", "mapped", "torque"})
        recorders[name] = &rig.record(name);
    auto& frames = rig.can.record(rig.bus);
    ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
    ASSERT_TRUE(rig.daq_running());
    ASSERT_TRUE(DiagRig::wait_for([&] { return QFileInfo::exists(dbc) && QFileInfo::exists(script); }));
    const QByteArray replay = test_support::read_file(script);
    EXPECT_TRUE(replay.startsWith("// Setup XCP/CPP Measurement\n\nconst\n  C_TXID = 2016;\n  C_RXID = 2024;\n"));
    EXPECT_TRUE(replay.contains("\n    (8, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00),\n")) << "CONNECT";
    frames.clear();
    rig.ecu.trigger_event(1);
    for (auto& [name, recorder] : recorders)
        ASSERT_FALSE(recorder->values(1).empty()) << name;
    rig.stop();

    QStringList payloads;
    for (const CanFrame& frame : frames.frames()) {
        // Responses and events begin with their codes from 0xfc on; DTOs with their PID.
        if (frame.id != 0x7e8 || frame.has_flag(CANMSG_FLAG_TXACK) || frame.data[0] >= 0xfc)
            continue;
        payloads.append(QString("%1:%2").arg(frame.id).arg(
            QString(QByteArray(reinterpret_cast<const char*>(frame.data.data()), 8).toHex())));
    }
    ASSERT_EQ(payloads.size(), 2) << "two ODTs";
    std::vector<std::string> expected;
    for (auto& [name, recorder] : recorders)
        expected.push_back(name + " " + QString::number(recorder->values(1)[0].to_double(), 'f', 1).toStdString());
    std::ranges::sort(expected);
    std::vector<std::string> decoded;
    for (const QByteArray& line :
         test_support::run_python(test_support::canmatrix_decoder, QStringList{dbc} + payloads).trimmed().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        decoded.push_back(words[0].toStdString() + " " + QString::number(words[1].toDouble(), 'f', 1).toStdString());
    }
    std::ranges::sort(decoded);
    EXPECT_EQ(decoded, expected);
}

TEST_F(XcpOnCan, KeepsTheShadowPageOfAWriteThatTimedOutAndSaysSo)
{
    rig.record("speed");
    ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
    ASSERT_TRUE(rig.daq_running());
    rig.ecu.set_faults({.silent = true});
    ASSERT_EQ(rig.diag.write_signal(rig.diag.signal_list().find("speed"), ZelSignalValue(20, {})), 0);
    EXPECT_TRUE(DiagRig::wait_for([&] { return rig.can.host.logged("Writing signal 'speed' timed out."); }));
    Bytes shadow(2);
    ASSERT_EQ(rig.diag.shadow_image().read(0x1000, shadow), 0);
    EXPECT_EQ(shadow, (Bytes{0, 0}));
    EXPECT_TRUE(test_support::failures(rig.can.host).empty()) << "a time-out is tolerated";
}
