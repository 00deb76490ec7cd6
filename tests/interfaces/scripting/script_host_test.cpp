#include "interfaces/runtime_events.h"
#include "interfaces/scripting/script_library.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "script/machine/script_call.h"
#include "support/script_test.h"

#include <QDir>
#include <QScopeGuard>

using testing::ElementsAre;

namespace {

class ScriptHosting : public test_support::ScriptTest {
protected:
    test_support::FakeInterface interface {
        host
    };
    ScriptHost& script = interface.script_host();
};

TEST_F(ScriptHosting, PhasesRunInOrderAndHooksInSourceOrder)
{
    ASSERT_EQ(compile(interface, R"(
        stop { printf("stop\n"); }
        on start { printf("start 1\n"); }
        on stopped { printf("stopped\n"); }
        variables { int answer = 42; }
        on start { printf("start 2\n"); }
        init { printf("init %d\n", answer); }
    )"),
              0)
        << host.log().toStdString();
    start_by_hand(interface);
    script.run_hooks(HookPhase::stop);
    EXPECT_THAT(printed(interface), ElementsAre("init 42", "start 1", "start 2", "stop", "stopped"));
}

TEST_F(ScriptHosting, BadHeadersFailTheCompileAndNothingOfItRuns)
{
    interface.add_signal("builtin");
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"on action go {}", "Expected string after a action hook"},
        {"on envvar nothing {}", "EnvVar 'nothing' not found"},
        {"on timer t {}", "Timer t not defined"},
        {"on timer KEY_A {}", "Timer KEY_A is not a variable"},
        {"variables { int t; } on timer t {}", "Variable 't' is not of type 'timer'"},
        {"on teatime {}", "Invalid 'on teatime' hook detected"},
        {"on UdpPacket {}", "Invalid 'on UdpPacket' hook detected"},
        {"input (10 ms, analog, polling) \"a\" {}", "Invalid signal type 'analog'"},
        {"input (10 ms, cyclic, digital) \"a\" {}", "Invalid signal mode 'cyclic'"},
        {"input \"a\" {} input \"a\" {}", "Signal 'a' is already defined"},
        {"input \"builtin\" {}", "Signal 'builtin' is pre defined"},
        {"signal (digital) \"KEY_A\";",
         "Unable to reserve a symbolic id for signal 'KEY_A' -  symbol does already exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        host.clear_log();
        EXPECT_NE(compile(interface, QByteArray("on start { printf(\"ran\\n\"); }\n") + c.script), 0);
        EXPECT_TRUE(host.logged(QString("Error (line 2): %1\n").arg(c.error))) << host.log().toStdString();
        EXPECT_TRUE(host.logged("Failed to compile script file"));
        EXPECT_FALSE(script.is_loaded());
        start_by_hand(interface);
        EXPECT_THAT(printed(interface), ElementsAre());
    }
}

TEST_F(ScriptHosting, TimersAreArmedAnewCancelledAndRefused)
{
    ASSERT_EQ(compile(interface, R"(
        variables { msTimer moved; msTimer cancelled; msTimer twin; timer plain; msTimer unhooked; }
        on start {
            setTimer(moved, 5);
            printf("%d %d\n", setTimer(moved, 20), timerIsPending(moved));
            printf("%d %d %d\n", setTimer(twin, 0), setTimer(twin, -5), setTimer(unhooked, 5));
            plain.timeout = 7;
            timerStart(plain);
            setTimer(twin, 7);
            setTimer(cancelled, 3);
            cancelTimer(cancelled);
        }
        on timer plain { printf("plain %d %d\n", getSimulationTime(), timerIsPending(plain)); timerCancel(twin); }
        on timer moved { printf("moved %d %d\n", getSimulationTime(), moved.timeout); }
        on timer twin { printf("expired with the timer that cancelled it\n"); }
        on timer cancelled { printf("cancelled\n"); }
    )"),
              0)
        << host.log().toStdString();
    start_by_hand(interface);
    advance_by_hand(interface, 50);
    EXPECT_THAT(printed(interface), ElementsAre("0 1", "-1 -1 -1", "plain 7 0", "moved 20 20"));

    host.clear_log();
    start_by_hand(interface);
    ASSERT_EQ(compile(interface, ""), 0);
    advance_by_hand(interface, 50);
    EXPECT_EQ(printed(interface).size(), 2u) << "the armed timers went with their script";
}

TEST_F(ScriptHosting, AWaitingActionRunsOnceWithItsLastArgument)
{
    ASSERT_EQ(compile(interface, R"(
        on action "a" { printf("a %d\n", this); }
        on action "b" { printf("b %d\n", this); }
    )"),
              0);
    const auto& triggers = script.script_triggers();
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_EQ(triggers[1]->name(), "b");
    EXPECT_EQ(triggers[1]->address(), triggers[0]->address() + 1);

    triggers[1]->activated(1);
    triggers[0]->activated(2);
    triggers[1]->activated(3);
    script.process_script_triggers();
    EXPECT_THAT(printed(interface), ElementsAre("b 3", "a 2"));
}

TEST_F(ScriptHosting, SignalsAreDeclaredReadWrittenAndSent)
{
    ASSERT_EQ(compile(interface, R"(
        variables { double level; }
        input [10, -5] (20 ms, polling, digital) "sensor" { this = level * 2; }
        output "valve" { level = this; }
        signal (sample) "load";
        on start {
            signalSetValueIntWithTimestamp(load, 7, 1500);
            signalSetValueDouble(load, 0.25);
            printf("%d\n", signalSetValueInt(99, 0));
        }
    )"),
              0)
        << host.log().toStdString();
    ZelSignal& sensor = *interface.signal_list().find("sensor");
    EXPECT_EQ(std::tuple(sensor.min(), sensor.max(), sensor.rate()), std::tuple(-5.0, 10.0, 20));
    EXPECT_EQ(sensor.characteristic(), ZelSignalCharacteristic::digital);
    EXPECT_EQ(sensor.mode(), ZelSignalMode::polling);

    test_support::RecordingConsumer load(interface.signal_list().find("load"));
    ASSERT_EQ(interface.register_signal_consumer(&load), 0);
    wheel.set_time(2250);
    start_by_hand(interface);
    EXPECT_THAT(printed(interface), ElementsAre("-1"));
    const auto sent = load.values();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].is_integer());
    EXPECT_EQ(std::pair(sent[0].to_int(), sent[0].time), std::pair(7, ZelTimestamp{1, 500'000}));
    EXPECT_EQ(std::pair(sent[1].to_double(), sent[1].time), std::pair(0.25, ZelTimestamp{2, 250'000}));

    ZelSignalRegistration written(*interface.signal_list().find("valve"));
    ZelSignalRegistration read(sensor);
    ZelSignalValue value;
    EXPECT_EQ(interface.write_signal_value(written, ZelSignalValue(1.5)), 0);
    EXPECT_EQ(interface.read_signal_value(read, value), 0);
    EXPECT_EQ(value.to_double(), 3.0);
}

TEST_F(ScriptHosting, ProgramFunctionsPostTheirEvents)
{
    ASSERT_EQ(compile(interface, R"(
        variables { char name[8]; int i; }
        on start {
            sysGetInterfaceName(name, 7); printf("%s\n", name);
            sysGetInterfaceName(name, 2); printf("%s\n", name);
            for (i = 0; i < 200000; i++) resetCycleCounter();
            sysBeep(440, 50); sysSetWorkspace(2); sysRestartMeasurement(3); sysExitProgram(4); sysShutdownPC(1);
            sysMinimizeProgram(); sysRestoreProgram(); sysStopMeasurement();
        }
    )"),
              0)
        << host.log().toStdString();
    start_by_hand(interface);
    EXPECT_THAT(printed(interface), ElementsAre("Fake1", "Fa"));
    EXPECT_EQ(host.events<ZelBeepEvent>().at(0)->frequency(), 440);
    EXPECT_EQ(host.events<ZelBeepEvent>().at(0)->duration(), 50);
    EXPECT_EQ(host.events<ZelSelectWorkspaceEvent>().at(0)->workspace(), 2);
    EXPECT_EQ(host.events<ZelRestartMeasurementEvent>().at(0)->delay(), 3u);
    EXPECT_EQ(host.events<ZelExitProgramEvent>().at(0)->exit_code(), 4);
    EXPECT_EQ(host.events<ZelShutdownEvent>().at(0)->mode(), 1);
    EXPECT_EQ(host.events<ZelMinimizeEvent>().size(), 1u);
    EXPECT_EQ(host.events<ZelRestoreEvent>().size(), 1u);
    EXPECT_EQ(host.events<ZelStopMeasurementEvent>().size(), 1u);
}

TEST_F(ScriptHosting, IncludesNestEightDeepAndMayUseBackslashes)
{
    const auto restore = qScopeGuard([former = QDir::currentPath()] { QDir::setCurrent(former); });
    QDir::setCurrent(folder.path());
    for (int level = 0; level < 8; ++level)
        folder.write(QString("inc/%1.sig").arg(level), QString("#include \"inc\\%1.sig\"\r\n").arg(level + 1).toUtf8());
    folder.write("inc/8.sig", "variables { int deepest = 8; }");

    ASSERT_EQ(compile(interface, "#include \"inc/1.sig\"\non start { printf(\"%d\\n\", deepest); }"), 0)
        << host.log().toStdString();
    start_by_hand(interface);
    EXPECT_THAT(printed(interface), ElementsAre("8"));

    EXPECT_NE(compile(interface, "#include \"inc/0.sig\"\n"), 0);
    EXPECT_TRUE(host.logged("no more than 8 files"));
    EXPECT_NE(compile(interface, "#include \"/dev/zero\"\n"), 0);
    EXPECT_TRUE(host.logged("Can not open include file '/dev/zero'"));
}

/// An interface type with a record, a function and a hook of its own.
class PacketInterface : public test_support::FakeInterface {
public:
    using FakeInterface::FakeInterface;

    int add_script_definitions() override
    {
        return script_host().runtime().add_definitions(
            "struct Packet { byte data[2]; }; Packet this_packet; int twice (int x);",
            {{"twice", [](ScriptCall& call) { call.return_int(2 * call.get_int(0)); }}});
    }

    int bind_hooks(std::string_view name, ZelSignalIfCompiler* compiler) override
    {
        compiler->add_hook(script_trigger_kind::record, name, 7);
        return compiler->define_this("this_packet") ? 0 : -1;
    }
};

TEST_F(ScriptHosting, InterfaceTypesAndExtensionsAddTheirOwnDefinitions)
{
    register_script_extension("test", [](ZelScriptRuntime& runtime) { runtime.add_definitions("const EXTRA = 1;"); });
    const auto unregister = qScopeGuard([] { register_script_extension("test", [](ZelScriptRuntime&) {}); });
    PacketInterface packets(host);
    ASSERT_EQ(compile(packets, R"(
        on GioPacket { this.data[1] = twice(this.data[0]) + EXTRA; printf("%d\n", this.data[1]); }
    )"),
              0)
        << host.log().toStdString();
    ScriptHost& packet_script = packets.script_host();
    ScriptTrigger& hook = *packet_script.find_script_trigger(7, script_trigger_kind::record);
    const uint32_t address = packet_script.runtime().address_of("this_packet").value();

    std::array<uint8_t, 2> packet{20, 0};
    EXPECT_EQ(packet_script.run_with(hook.function(), address, packet), 0);
    EXPECT_EQ(packet[1], 41);

    packet[0] = 3;
    hook.queue_with_record(address, packet);
    packet_script.process_script_triggers();
    EXPECT_THAT(printed(packets), ElementsAre("41", "7"));
}

} // namespace
