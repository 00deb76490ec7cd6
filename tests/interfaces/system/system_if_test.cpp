#include "config/config.h"
#include "interfaces/runtime_events.h"
#include "interfaces/scripting/env_var_list.h"
#include "interfaces/signal_if_type.h"
#include "interfaces/system/system_if.h"
#include "support/gui.h"
#include "support/script_test.h"

using test_support::wait_until;
using testing::ElementsAre;

namespace {

class SystemInterface : public test_support::ScriptTest {
protected:
    SystemInterface() { system.set_active(true); }

    /// The lines of an interface that begin with a digit.
    std::vector<std::string> numbers(const ZelSignalIf& interface) const
    {
        auto lines = printed(interface);
        std::erase_if(lines, [](const std::string& line) { return !std::isdigit(line.front()); });
        return lines;
    }

    test_support::FakeInterface writer{host};
    test_support::FakeInterface reader{host};
    ZelSystemIf system{&host, &host.notification};
    ZelMeasurement measurement{host};
};

TEST_F(SystemInterface, ChangesReachOtherScriptsAndConsumers)
{
    // The last step waits for the test, because changes in quick succession may be seen as one.
    ASSERT_EQ(compile(writer, R"(
        envvar { int speed; int go; double ratio; string note; }
        variables { msTimer one; msTimer again; msTimer two; }
        on start { setTimer(one, 50); }
        on timer one { putValue(speed, 1); setTimer(again, 50); }
        on timer again { putValue(speed, 1); printf("repeated\n"); }
        on envvar go { setTimer(two, 50); }
        on timer two { putValueString(note, "x"); putValue(ratio, 0.5); putValue(speed, 2); }
    )"),
              0)
        << host.log().toStdString();
    ASSERT_EQ(compile(reader, R"(
        envvar { extern int speed; }
        on envvar speed { printf("%d\n", envvarGetValueInt(speed)); }
    )"),
              0);
    ASSERT_EQ(system.reload_files(), 0);
    test_support::RecordingConsumer speed(system.signal_list().find("EnvVar.speed"));
    test_support::RecordingConsumer ratio(system.signal_list().find("EnvVar.ratio"));
    test_support::RecordingConsumer note(system.signal_list().find("EnvVar.note"));
    for (auto* consumer : {&speed, &ratio, &note})
        ASSERT_EQ(system.register_signal_consumer(consumer), 0);

    ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started);
    const auto seen = [&](size_t count) { return speed.values().size() >= count && numbers(reader).size() >= count; };
    EXPECT_TRUE(wait_until([&] { return seen(1) && host.logged("repeated"); }));
    global_env_vars().find("go")->set_value_int(1);
    EXPECT_TRUE(wait_until([&] { return seen(2); }));
    measurement.stop();

    EXPECT_THAT(numbers(reader), ElementsAre("1", "2"));
    const auto values = speed.values();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_TRUE(values[0].is_integer());
    EXPECT_EQ(std::pair(values[0].to_int(), values[1].to_int()), std::pair(1, 2));
    EXPECT_GE(values[0].time.to_milliseconds(), 50);
    EXPECT_GE(values[1].time.to_milliseconds(), 150);
    EXPECT_LE(values[1].time.to_milliseconds(), measurement.timer_wheel().current_time());
    EXPECT_EQ(ratio.values().at(0).to_double(), 0.5);
    EXPECT_TRUE(note.values().empty());
    EXPECT_TRUE(host.logged("Configuration file should be assigned to SystemIf module"));

    ASSERT_EQ(compile(writer, ""), 0);
    ASSERT_EQ(compile(reader, ""), 0);
    EXPECT_EQ(global_env_vars().find("speed"), nullptr);
}

TEST_F(SystemInterface, StopsWhileAScriptKeepsChangingAVariable)
{
    ASSERT_EQ(compile(writer, R"(
        envvar { int busy; }
        on start { putValue(busy, getValue(busy) + 1); }
        on envvar busy { putValue(busy, getValue(busy) + 1); }
    )"),
              0);
    system.reload_files();
    for (int round = 0; round < 30; ++round) {
        test_support::RecordingConsumer busy(system.signal_list().find("EnvVar.busy"));
        system.register_signal_consumer(&busy);
        ASSERT_EQ(measurement.start(), ZelMeasurement::StartResult::started);
        EXPECT_TRUE(wait_until([&] { return !busy.values().empty(); }));
        measurement.stop();
        EXPECT_TRUE(system.script_host().script_triggers().empty());
    }
}

TEST_F(SystemInterface, AVanishedVariableIsSavedAsPlaceholderWhileAWindowUsesIt)
{
    ASSERT_EQ(compile(writer, "envvar { int speed; int unused; }"), 0);
    system.reload_files();
    system.signal_list().find("EnvVar.speed")->add_use();
    ASSERT_EQ(compile(writer, ""), 0);
    system.apply_settings({.active = true, .script_file = folder.write("s.sig", ""), .config_file = "a.system"});
    system.reload_files();
    EXPECT_FALSE(system.signal_list().find("EnvVar.speed")->is_defined());
    EXPECT_EQ(system.signal_list().find("EnvVar.unused"), nullptr);

    PnxConfig config;
    system.write_configuration(config);
    const auto loaded = make_interface<ZelSystemIf>(config.get_group("System"), &host, &host.notification);
    EXPECT_TRUE(loaded->settings() == system.settings());
    ASSERT_EQ(loaded->signal_list().count(), 1);
    const ZelSignal& placeholder = *loaded->signal_list().find("EnvVar.speed");
    EXPECT_FALSE(placeholder.is_defined());

    ASSERT_EQ(compile(writer, "envvar { double speed; }"), 0);
    loaded->reload_files();
    EXPECT_TRUE(placeholder.is_defined());
    EXPECT_EQ(placeholder.value_type(), ZelSignalType::real);
    EXPECT_EQ(ZelSystemIf::first(), &system);
}

TEST_F(SystemInterface, WritingASignalSetsAVariableOfItsOwnScript)
{
    ASSERT_EQ(compile(system, "envvar { int speed; }"), 0);
    ASSERT_EQ(system.reload_files(), 0);
    ZelSignalRegistration registration(*system.signal_list().find("EnvVar.speed"));
    EXPECT_EQ(system.write_signal_value(registration, ZelSignalValue(5)), 0);

    const auto variable = global_env_vars().find("speed");
    EXPECT_EQ(variable->value_int(), 5);
    EXPECT_TRUE(host.logged(QString("Set EnvVar %1, 'speed' -> 5.").arg(variable->id())));
}

TEST_F(SystemInterface, ShowActionsAreRebuiltAndSurviveAClosedWindow)
{
    QObject trace;
    auto scope = std::make_unique<QObject>();
    host.windows = {{"trace", &trace}, {"", &trace}, {"scope", scope.get()}};
    system.reload_files();
    system.reload_files();
    const auto& triggers = system.script_host().script_triggers();
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_EQ(triggers[0]->name(), "SHOW(trace)");

    scope.reset();
    for (const auto& trigger : triggers)
        trigger->activated(0);
    system.script_host().process_script_triggers();
    const auto events = host.events<ZelShowWidgetEvent>();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->widget(), &trace);
    EXPECT_EQ(events[1]->widget(), nullptr);
}

} // namespace
