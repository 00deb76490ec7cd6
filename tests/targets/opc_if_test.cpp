#include "config/config.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "support/script_test.h"
#include "targets/opc_double.h"
#include "targets/opc_if.h"
#include "targets/opc_variant.h"
#include "targets/value_collector.h"

using test_support::OpcDouble;

namespace {

using Collector = test_support::ValueCollector;

class OpcInterface : public test_support::ScriptTest {
protected:
    OpcInterface()
    {
        opc_double.add_server("Sim.Server.1");
        opc_double.add_item("Line.Speed", OPC_VT_I4, "Speed of the line");
        opc_double.add_item("Line.Label", OPC_VT_BSTR, "Label");
    }
    // Ends the measurement while collectors, interface and library are still there to receive a
    // late change.
    ~OpcInterface() override { measurement.stop(); }

    void configure(const QString& server, QStringList items = {"Line.Speed", "Line.Label"})
    {
        // Starts from the current settings, so fields not named here keep their values. The
        // position in the item list is the handle that the script uses: by default 0 for the speed
        // and 1 for the label.
        OpcSettings settings = opc.settings();
        settings.active = true;
        settings.server_name = server;
        settings.item_names = std::move(items);
        opc.apply_settings(settings, false);
    }
    void start() { ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started) << host.log().toStdString(); }
    Collector& collect(const QString& name)
    {
        // The signal exists only once configure has named its item. The returned reference stays
        // valid when the vector grows, since the vector holds shared pointers, and ends with
        // collectors.clear().
        collectors.push_back(std::make_shared<Collector>(opc.signal_list().find(ZelOpcWtIf::signal_prefix + name)));
        EXPECT_EQ(opc.register_signal_consumer(collectors.back()), 0);
        return *collectors.back();
    }

    // Declared first, so the library is loaded and reset before the interface is built and is
    // released after it.
    OpcDouble opc_double;
    ZelOpcWtIf opc{&host, &host.notification};
    ZelMeasurement measurement{host};
    std::vector<std::shared_ptr<Collector>> collectors;
};

TEST_F(OpcInterface, ConnectsTakesTheServersTypesAndDeliversItsChangesToTheSignals)
{
    configure("Sim.Server.1");
    start();
    Collector& speed = collect("Line.Speed");
    opc_double.change_long("Line.Speed", 42);
    opc_double.change_text("Line.Label", QString::fromUtf8("Grüße ☃"));
    opc_double.change_long("Line.Speed", -7);
    // Without this wait the stop could cut off the last change, because nothing is delivered once
    // the measurement has stopped.
    opc_double.wait_idle();
    measurement.stop();

    EXPECT_THAT(speed.values(), testing::ElementsAre(42.0, -7.0));
    EXPECT_THAT(opc.item_details(), testing::ElementsAre(std::pair<uint16_t, QString>{OPC_VT_I4, "Speed of the line"},
                                                         std::pair<uint16_t, QString>{OPC_VT_BSTR, "Label"}));
    const ZelSignal* signal = opc.signal_list().find("OPCSERVER.Line.Label");
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->direction(), ZelSignalDirection::input_output);
    EXPECT_EQ(signal->mode(), ZelSignalMode::event);
    // One connection is to be taken down once, first or second call to stop notwithstanding, and
    // the connected state has to be gone with it.
    EXPECT_EQ(opc_double.calls("RemoveOPCGroup"), 1);
    EXPECT_EQ(opc_double.calls("DisconnectOPC"), 1);
    EXPECT_FALSE(opc.is_connected());
}

// The script runs by hand, so that each change is in place before it reads.
TEST_F(OpcInterface, ScriptFunctionsReadAndWriteItemsByTheirTypeAndKeepTextWhole)
{
    configure("Sim.Server.1");
    // The item functions answer 0 for success and -1 for refusal. An integer for the text item is
    // refused, as are the handles 2 and -1, since the two items have 0 and 1. The text takes 11
    // bytes in UTF-8, so a call that offers 10 gets -1 instead of a cut text. Reading an integer
    // has no error value: the unknown handle 7 gives 0.
    ASSERT_EQ(compile(opc, R"(
        variables { char text[40]; char small[4]; }
        on Disconnect { printf("never %d\n", this); }
        on start {
            int speed = opcItemGetHandleByName("Line.Speed");
            int label = opcItemGetHandleByName("Line.Label");
            printf("%d %d %d\n", speed, label, opcItemGetHandleByName("none"));
            printf("%d %d\n", opcItemSetValueDouble(speed, 2.9), opcItemSetValueString(label, "Grüße ☃"));
            printf("%d %d %d\n", opcItemSetValueInt(label, 5), opcItemSetValueInt(2, 1), opcItemSetValueInt(-1, 1));
            printf("%d %d\n", opcItemUpdate(label), opcItemGetValueString(label, text, 39));
            printf("[%s] %d\n", text, opcItemGetValueString(label, small, 10));
            printf("%d %d\n", opcItemGetValueString(speed, text, 39), opcItemGetValueString(label, text, -1));
            printf("%d %d %d\n", opcItemUpdate(speed), opcItemGetValueInt(speed), opcItemGetValueInt(7));
        }
    )"),
              0)
        << host.log().toStdString();
    opc.start_measurement();
    start_by_hand(opc);
    opc.stop();

    // The exact list also proves that the Disconnect handler has printed nothing.
    EXPECT_THAT(printed(opc),
                testing::ElementsAre("0 1 -1", "0 0", "-1 -1 -1", "0 0", "[Grüße ☃] -1", "-1 -1", "0 2 0"));
    // Refused calls do not reach the library: of five attempts to set a value, two arrive. The 2.9
    // goes out as 2 because the speed is a 32-bit integer item.
    ASSERT_EQ(opc_double.write_count(), 2);
    EXPECT_EQ(opc_double.write(0).vt, OPC_VT_I4);
    EXPECT_EQ(opc_double.write(0).number, 2.0);
    EXPECT_EQ(opc_double.write(1).vt, OPC_VT_BSTR);
    EXPECT_EQ(opc_double.write(1).text, QString::fromUtf8("Grüße ☃"));
}

TEST_F(OpcInterface, FailuresAnswerMinusOneKeepTheValueAndStopCallsNothing)
{
    const char* script = R"(
        on start {
            printf("%d %d %d\n", opcItemSetValueInt(0, 1), opcItemSetValueString(1, "x"), opcItemUpdate(0));
            printf("%d\n", opcItemGetValueInt(0));
        }
    )";
    // Compiled before any item is configured, so the script uses the fixed handles 0 and 1 instead
    // of looking them up by name.
    ASSERT_EQ(compile(opc, script), 0) << host.log().toStdString();
    configure("Unknown.Server");
    opc.start_measurement();
    start_by_hand(opc);
    EXPECT_EQ(opc.stop(), 0);
    EXPECT_TRUE(host.logged("Cannot connect to the OPC server 'Unknown.Server'.")) << host.log().toStdString();
    // A start that got no connection leaves nothing to take down. The stop still succeeds, but
    // must not call the library with a group or server that it has not got.
    EXPECT_EQ(opc_double.calls("RemoveOPCGroup") + opc_double.calls("DisconnectOPC"), 0);

    configure("Sim.Server.1");
    opc.start_measurement();
    opc_double.change_long("Line.Speed", 7);
    opc_double.wait_idle();
    // Set after the connection stands and the 7 has arrived, so that just the script's own reads
    // and writes fail. The failed update then has to leave the 7 in place, while the first run
    // without a value printed 0.
    opc_double.fail(1, 1);
    start_by_hand(opc);
    opc.stop();
    EXPECT_THAT(printed(opc), testing::ElementsAre("-1 -1 -1", "0", "-1 -1 -1", "7"));
}

// The integer of an item is its double truncated toward zero and taken modulo 2^32, so an unsigned 32-bit item reads
// as the signed number of its bits.
TEST_F(OpcInterface, IntegerReadingTruncatesTheDoubleAndKeepsTheLowThirtyTwoBits)
{
    ASSERT_EQ(compile(opc, R"(on start { printf("%d\n", opcItemGetValueInt(0)); })"), 0) << host.log().toStdString();
    configure("Sim.Server.1", {"Line.Speed"});
    const auto unsigned_value = [](uint32_t number) {
        OpcVariant value{.vt = OPC_VT_UI4};
        value.value.ui4 = number;
        return value;
    };
    const auto real_value = [](double number) {
        OpcVariant value{.vt = OPC_VT_R8};
        value.value.r8 = number;
        return value;
    };
    const OpcVariant changes[] = {unsigned_value(4294967295u), unsigned_value(3000000000u), real_value(-2.9),
                                  real_value(2.9)};
    // The start handler runs once per round and prints one number. For 3000000000 that is
    // 3000000000 - 4294967296 = -1294967296.
    for (const OpcVariant& change : changes) {
        opc.start_measurement();
        opc_double.change("Line.Speed", change);
        opc_double.wait_idle();
        start_by_hand(opc);
        opc.stop();
    }
    EXPECT_THAT(printed(opc), testing::ElementsAre("-1", "-1294967296", "-2", "2"));
}

// The library reports from its own thread while the script reads the device and while the measurement stops; a stop
// must wait for a change in progress and let none through afterwards.
TEST_F(OpcInterface, StopsCleanlyAmidChangesThatArriveWhileTheScriptReadsTheDevice)
{
    configure("Sim.Server.1", {"Line.Speed"});
    ASSERT_EQ(compile(opc, R"(
        on start { int i; for (i = 0; i < 2000; i++) opcItemUpdate(0); }
    )"),
              0)
        << host.log().toStdString();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // 100000 changes at 20000 a second last about five seconds, while 200 values are there
        // after some ten milliseconds. The stop therefore falls into the middle of the stream.
        opc_double.stream("Line.Speed", 100000, 20000);
        start();
        Collector& speed = collect("Line.Speed");
        while (speed.values().size() < 200)
            std::this_thread::yield();
        measurement.stop();
        const std::size_t at_stop = speed.values().size();
        opc_double.change_long("Line.Speed", 1);
        // A count of 0 ends the running stream, so wait_idle need not sit through the rest of it.
        // The single change before it is one more that must not get through.
        opc_double.stream("Line.Speed", 0, 1);
        opc_double.wait_idle();
        const auto values = speed.values();
        EXPECT_EQ(values.size(), at_stop);
        // The stream counts up by one, so a gap or a repeated number would reveal a lost or
        // doubled change.
        for (std::size_t i = 1; i < values.size(); ++i)
            ASSERT_EQ(values[i], values[i - 1] + 1) << i;
        collectors.clear();
    }
}

TEST(OpcConfiguration, ItemCountAndEntriesMakeTheItemsAndAreWrittenBackAlike)
{
    test_support::FakeHost host;
    // The number of items is the larger of the stored count and the number of entries, capped at
    // max_items. A count of 5 with 3 entries gives two items without a name, a count of 2 with 3
    // entries keeps all three, and a negative count does no harm to the one entry.
    const struct {
        int stored_count;
        int entries;
        int items;
    } cases[] = {{5, 3, 5},
                 {2, 3, 3},
                 {0, 0, 0},
                 {-4, 1, 1},
                 // A damaged count makes no more empty items than a server could be asked for.
                 {1'000'000, 3, ZelOpcWtIf::max_items}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored_count);
        PnxConfig config;
        PnxConfigGroup& group = *config.add_group("OPCCLIENT");
        group.write_string("server_name", "Sim.Server.1");
        group.write_int("opc_item_count", c.stored_count);
        PnxConfigGroup& items = *group.add_group("items");
        for (int i = 0; i < c.entries; ++i) {
            PnxConfigGroup& entry = *items.add_group("");
            entry.write_string("name", QString("Item.%1").arg(i));
            entry.write_string("description", "Größe");
            entry.write_int("vartype", OPC_VT_R8);
        }
        const auto opc = make_interface<ZelOpcWtIf>(&group, &host, &host.notification);
        EXPECT_EQ(opc->settings().item_names.size(), c.items);
        // An item without a name has the bare prefix as its signal name, so that signal exists
        // exactly when the count went beyond the entries.
        EXPECT_EQ(bool(opc->signal_list().find("OPCSERVER.")), c.items > c.entries);

        PnxConfig first;
        opc->write_configuration(first);
        const auto again = make_interface<ZelOpcWtIf>(first.get_group("OPCCLIENT"), &host, &host.notification);
        PnxConfig second;
        again->write_configuration(second);
        // Two saves are compared, not the save with the input, because loading already corrects a
        // count that does not fit: 2 with three entries makes three items.
        EXPECT_EQ(second.to_text(), first.to_text());
    }
}

TEST(OpcVariant, ConvertsByTypeAndNamesTypesWithTheirFlags)
{
    // Storing wraps to the width of the type: 70000 - 65536 = 4464 for I2 and 257 - 256 = 1 for
    // UI1. Reading an integer keeps the low 32 bits: -30000000000 + 7 x 4294967296 = 64771072. A
    // true BOOL is -1 in COM. DATE is not converted, so the type is set but the value reads as 0.
    const struct {
        uint16_t vt;
        double stored;
        int32_t as_int;
        double as_double;
    } numbers[] = {
        {OPC_VT_R8, 2.9, 2, 2.9},
        {OPC_VT_R8, -2.9, -2, -2.9},
        {OPC_VT_BOOL, -1, -1, -1.0},
        {OPC_VT_UI4, 4294967295.0, -1, 4294967295.0},
        {OPC_VT_I2, 70000, 4464, 4464},
        {OPC_VT_UI1, 257, 1, 1},
        {OPC_VT_I8, -3e10, 64771072, -3e10},
        {OPC_VT_DATE, 5, 0, 0.0},
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.vt);
        OpcVariant value{};
        variant_set_double(value, c.vt, c.stored);
        EXPECT_EQ(value.vt, c.vt);
        EXPECT_EQ(variant_to_int(value), c.as_int);
        EXPECT_DOUBLE_EQ(variant_to_double(value), c.as_double);
    }
    // The low bits select the base name and the flags add a suffix: 0x2000 gives [], 0x4000 gives
    // & and 0x1000 gives (). For 0x300C the base type 12 has no name, so the two suffixes stand
    // alone, with () in front of [].
    const struct {
        uint16_t vt;
        const char* name;
    } names[] = {{0x2005, "DOUBLE[]"}, {0x4008, "BSTR&"}, {0x300C, "()[]"}, {3, "LONG"}, {24, ""}, {0x1013, "ULONG()"}};
    for (const auto& c : names)
        EXPECT_EQ(vartype_name(c.vt), c.name);
}

} // namespace
