/*
 * Runs real plug-in modules, "echo" and "hostile", inside a PluginRig and checks what the host
 * makes of them. Results come back by several routes: frames recorded on a peer CAN interface,
 * environment variables the plug-in sets, the host's log, the window's menus and tabs, and
 * functions exported by the module itself. Other tests skip the plug-in's code and call the host's
 * function table directly with a context taken from the loaded interface. A context is only good
 * for one load, so tests that reload a plug-in fetch it again before calling on.
 */
#include "config/config.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal.h"
#include "interfaces/signal_list.h"
#include "plugins/dll_api.h"
#include "plugins/plugin_rig.h"
#include "support/gui.h"
#include "windows/panel/script_activation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <numeric>
#include <thread>

using namespace test_support;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// For values that a plug-in may set after the triggering call has returned; asserting them at once
// would make a test depend on timing.
bool eventually(const std::function<bool()>& condition)
{
    return wait_until(condition, 20'000);
}

// Searches the table that plug-ins get from the host, so tests enter by the same door. The caller
// must name the function type that belongs to the id, since the cast checks nothing. An unknown id
// gives null, and the tests call the result without looking.
template <typename Function>
Function host_function(int id)
{
    for (const ZelDllFunction& function : dll_host_functions()) {
        if (function.id == id)
            return reinterpret_cast<Function>(function.address);
    }
    return nullptr;
}

// The interface's configuration as text, which PnxConfig::parse can read back. Two tests build a
// second interface from it.
std::string saved(ZelSignalIf& interface)
{
    PnxConfig config;
    interface.write_configuration(config);
    return config.to_text();
}

} // namespace

TEST(EchoPlugin, AnswersOnItsChannelTakesFdFramesWholeAndNoErrorFrames)
{
    PluginRig rig;
    // Both ends need CAN FD, because the test sends frames of 12 and 64 bytes.
    const auto fd = [](CanSettings& settings) { settings.canfd = true; };
    ZelCanIf& bus = rig.can.add({.adjust = fd});
    ZelCanIf& peer = rig.can.add({.adjust = fd});
    FrameRecorder& seen = rig.can.record(peer);
    ZelDllIf& plugin = rig.add_plugin("echo");
    ASSERT_TRUE(rig.can.start());
    EXPECT_EQ(plugin.assigned_channel(0), &bus);
    EXPECT_EQ(plugin.assigned_channel(1), nullptr);

    // The plug-in answers identifier 0x100 with 0x101 and the same data.
    ASSERT_EQ(peer.send_message(can_frame(0x100, {1, 2, 3})), 0);
    EXPECT_THAT(seen.texts(1), ElementsAre("101h 01 02 03"));
    // The answer to twelve bytes has eight: a plug-in sends classic frames only.
    ASSERT_EQ(peer.send_message(can_frame(0x100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, CANMSG_FLAG_FDF)), 0);
    EXPECT_THAT(seen.texts(2), ElementsAre("101h 01 02 03", "101h 01 02 03 04 05 06 07 08"));
    EXPECT_TRUE(eventually([] { return PluginRig::env_int("EchoFrames") == 2; }));

    std::vector<uint8_t> long_data(64);
    std::iota(long_data.begin(), long_data.end(), uint8_t(1));
    // This identifier gets no answer, so the received length, 64, is read from a variable instead.
    ASSERT_EQ(peer.send_message(can_frame(0x200, long_data, CANMSG_FLAG_FDF)), 0);
    EXPECT_TRUE(eventually([] { return PluginRig::env_int("EchoFrames") == 3; }));
    EXPECT_EQ(PluginRig::env_int("EchoLength"), 64);

    // The error frame must not be counted: three frames came before, and the ordinary frame sent
    // after it makes the expected count 4, not 5.
    ASSERT_EQ(peer.send_message(can_frame(7, {9}, CANMSG_FLAG_ERROR)), 0);
    ASSERT_EQ(peer.send_message(can_frame(0x300, {5})), 0);
    EXPECT_TRUE(eventually([] { return PluginRig::env_int("EchoFrames") == 4; }));
    EXPECT_EQ(PluginRig::env_int("EchoLength"), 1);
    rig.can.stop();
    // Still the two answers to 0x100; neither 0x200, 0x300 nor the error frame added one.
    EXPECT_EQ(seen.texts().size(), 2);
}

TEST(EchoPlugin, ItsMenuLogTabAndPanelActionWorkWithoutScript)
{
    PluginRig rig;
    rig.can.add();
    ZelDllIf& plugin = rig.add_plugin("echo");
    // The menu is there as soon as the plug-in is loaded, before any measurement.
    ASSERT_EQ(rig.menu_count("Echo"), 1);
    ASSERT_TRUE(rig.can.start());
    EXPECT_EQ(rig.tabs->count(), 1) << "the log tab is shown at the start";

    QMenu* menu = rig.menu("Echo");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    menu->actions().front()->trigger();

    // The entry finds its target by interface name and action name. The 7 is the argument, and it
    // comes back through EchoAction. Checking resolve() first separates a failed lookup from an
    // action that did nothing.
    const ZelScriptActivationEntry pulse(plugin.name(), "Pulse", 7);
    ASSERT_NE(pulse.resolve(), nullptr);
    pulse.activate();
    EXPECT_TRUE(eventually([] { return PluginRig::env_int("EchoAction") == 7; }));
    rig.can.stop();
    EXPECT_TRUE(rig.can.host.logged("DLL 1: echo plug-in open\n"));
}

TEST(EchoPlugin, TimerFiresOncePerRepeatAndOnceMoreWithItsHeapState)
{
    PluginRig rig;
    ZelDllIf& plugin = rig.add_plugin("echo");
    ZelTimerWheel& wheel = rig.wheel;
    // The wheel has to be in place before the start, because the plug-in starts its timer during
    // start_measurement().
    plugin.set_timer_wheel(&wheel, false);
    ASSERT_EQ(plugin.start_measurement(), 0); // starts the timer: 100 ms, two repeats

    // One shot and two repeats fall at about 100, 200 and 300 ms, which makes three ticks. Running
    // on to 1000 ms shows that no fourth follows.
    for (uint32_t now = 0; now <= 1000; now += 10)
        wheel.advance(now);
    EXPECT_EQ(PluginRig::env_int("EchoTicks"), 3);
    EXPECT_EQ(plugin.stop(), 0);
}

TEST(PluginTimers, StopRestartOrDeleteFromTheirOwnCallbackHold)
{
    PluginRig rig;
    ZelDllIf& plugin = rig.add_plugin("hostile");
    ZelTimerWheel& wheel = rig.wheel;
    plugin.set_timer_wheel(&wheel, false);
    ASSERT_EQ(plugin.start_measurement(), 0); // a timer of 10 ms that runs for ever, and deletes itself

    // An endless 10 ms timer would tick about twenty times in this span. As the first callback
    // deletes it, the count must stay at 1.
    for (uint32_t now = 0; now <= 200; now += 5)
        wheel.advance(now);
    // Opened only now that the interface has loaded the module, so that the counter read is the
    // one the callback changed.
    PluginExports exports("hostile");
    EXPECT_EQ(exports.get<int (*)()>("hostile_ticks")(), 1);
    EXPECT_EQ(plugin.stop(), 0);
}

TEST(PluginTimers, StartFromAThreadOfThePluginWhileTheMeasurementHandsOverTheWheel)
{
    PluginRig rig;
    ZelDllIf& plugin = rig.add_plugin("echo");
    ZelDllContext* context = plugin.context();
    const int timer = host_function<ZelApiTimerCreate>(ZEL_API_TIMER_CREATE)(context, nullptr, nullptr);
    const auto start = host_function<ZelApiTimerStart>(ZEL_API_TIMER_START);
    // Without a wheel a start is refused with -2, the value the thread below polls for.
    ASSERT_EQ(start(context, timer, 10, 0), -2);

    // Asks until the wheel is there, as a plug-in's own thread would.
    std::thread own([&] {
        while (start(context, timer, 10, 0) == -2) {
        }
    });
    // Runs against the polling thread on purpose: the handover must become visible to a start()
    // that is being called at the same moment. If it did not, the loop would never end and join()
    // would hang.
    plugin.set_timer_wheel(&rig.wheel, false);
    own.join();
    // The thread has already started this timer, so this also shows that starting a running timer
    // succeeds.
    EXPECT_EQ(start(context, timer, 10, 0), 0);
}

TEST(HostilePlugin, GetsMinusOneOrTheDocumentedResultForEveryMisuse)
{
    PluginRig rig;
    ZelDllIf& plugin = rig.add_plugin("hostile");
    PluginExports exports("hostile");
    const auto result = exports.get<int (*)(int)>("hostile_result");
    ASSERT_NE(result, nullptr);

    // The order is that of the calls inside the plug-in, as hostile_result() takes the position as
    // its index. A call added there needs its entry at the same place here.
    const int expected[] = {
        -1, -1, -1,     // log: null context, a pointer that is no context, a null text
        0,  -1, 0,      // a property of a 100,000-character name; a negative size; four characters of it
        -1, 1,  -1, -1, // variables: a null name, a long one; a negative size, an unknown id
        1,  -1,         // an action of a long name; a callback for an action that does not exist
        0,  -1,         // a menu of a long title; an item for a menu that does not exist
        -1, -1,         // a column of negative width; a log that does not exist
        -1, -1,         // sending on channel 10, and on a channel without a CAN interface
        -2, 0,          // starting a timer before any measurement; deleting one that does not exist
        -1, 0,  -1, -1, // a signal without a name; a reserved id; a reserved id without a context; an unknown variable
    };
    for (int index = 0; index < int(std::size(expected)); ++index)
        EXPECT_EQ(result(index), expected[index]) << "call " << index;
    // The text behind the sixth result, where four characters were asked of a much longer name.
    EXPECT_EQ(std::string(exports.get<const char* (*)()>("hostile_copied")()), "aaaa");

    // The menu that replaces itself from the selection of its own item.
    QMenu* menu = rig.menu("Hostile");
    ASSERT_NE(menu, nullptr);
    menu->actions().front()->trigger();
    // Qt carries out deleteLater() only when deferred deletions are processed. Without an event
    // loop the test has to do that itself, or the replaced menu could still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rig.menu_count("Hostile"), 1);
    ASSERT_NE(rig.menu("Hostile"), nullptr);
    // The menu is looked up again, since the earlier pointer may belong to the one just deleted.
    rig.menu("Hostile")->actions().front()->trigger();
    // The table has 24 entries, so 28 results must exist after the two selections.
    EXPECT_EQ(exports.get<int (*)()>("hostile_result_count")(), int(std::size(expected)) + 4);
    (void)plugin;
}

TEST(PluginEnvVars, JoinAVariableOfAnotherTypeAndCutTextsToTheirSize)
{
    PluginRig rig;
    ZelDllIf& first = rig.add_plugin("echo");
    ZelDllIf& second = rig.add_plugin("hostile");
    const auto define = host_function<ZelApiEnvVarDefine>(ZEL_API_ENVVAR_DEFINE);
    const auto set_int = host_function<ZelApiEnvVarSetInt>(ZEL_API_ENVVAR_SET_INT);
    const auto get_string = host_function<ZelApiEnvVarGetString>(ZEL_API_ENVVAR_GET_STRING);

    const int id = define(first.context(), "Shared", ZEL_ENVVAR_DOUBLE);
    ASSERT_GT(id, 0);
    rig.can.host.clear_log();
    // A second definition with another type is no failure: it yields the same id and two log
    // messages, and the variable keeps its first type.
    EXPECT_EQ(define(second.context(), "Shared", ZEL_ENVVAR_INT), id);
    EXPECT_TRUE(rig.can.host.logged("EnvVar 'Shared' already defined with different type."));
    EXPECT_TRUE(rig.can.host.logged("EnvVar 'Shared' already defined."));
    EXPECT_EQ(global_env_vars().find("Shared")->type(), EnvVarType::real);

    const int number = define(first.context(), "Number", ZEL_ENVVAR_INT);
    ASSERT_EQ(set_int(first.context(), number, 12345), 0);
    char buffer[6] = "xxxxx";
    // The size counts characters without the terminator: 12345 is cut to "123", a null goes into
    // the fourth byte, and the fifth keeps its 'x'. A caller's buffer therefore needs one byte
    // more than the size it passes.
    EXPECT_EQ(get_string(first.context(), number, buffer, 3), 0);
    // Both strings are built with an explicit length, because the null in the middle would
    // otherwise end them.
    EXPECT_EQ(std::string(buffer, 5), std::string("123\0x", 5));
    EXPECT_EQ(define(first.context(), "Odd", 7), -1);
}

TEST(HostilePlugin, AContextThatWasDeletedIsRefused)
{
    PluginRig rig;
    ZelDllIf& plugin = rig.add_plugin("echo");
    ZelDllContext* stale = plugin.context();
    ASSERT_NE(stale, nullptr);
    const auto log = host_function<ZelApiLog>(ZEL_API_LOG);
    const auto add = host_function<ZelApiPropertyAddInt>(ZEL_API_PROPERTY_ADD_INT);
    EXPECT_EQ(log(stale, "alive\n"), 0);

    plugin.set_dll_file(plugin_path("echo"));
    // The new context may be allocated at the address of the old one. The old pointer would then
    // be valid again, so the refusal can only be checked when they differ.
    if (plugin.context() != stale) {
        EXPECT_EQ(log(stale, "stale\n"), -1);
        EXPECT_EQ(add(stale, "x", nullptr, nullptr, 1), -1);
    }
    plugin.set_dll_file("");
    EXPECT_EQ(plugin.context(), nullptr);
    EXPECT_EQ(log(stale, "stale\n"), -1);
    EXPECT_FALSE(rig.can.host.logged("stale"));
}

TEST(HostilePlugin, DeletingAContextWaitsForACallInProgressOnAnotherThread)
{
    PluginRig rig;
    ZelDllIf& plugin = rig.add_plugin();
    auto context = std::make_unique<ZelDllContext>(&plugin);
    ZelDllContext* const raw = context.get();
    std::promise<void> entered;
    std::promise<void> release;
    // The future is shared because std::function needs a copyable callable and std::future can
    // only be moved. The text filter keeps other log messages from setting the promise a second
    // time, which would throw.
    rig.can.host.on_log = [&, released = release.get_future().share()](const QString& text) {
        if (text.contains("from a thread of its own")) {
            entered.set_value();
            released.wait();
        }
    };
    const auto log = host_function<ZelApiLog>(ZEL_API_LOG);
    std::thread caller([&] { EXPECT_EQ(log(raw, "from a thread of its own\n"), 0); });
    // The deletion may begin only once the call is known to be inside the host; otherwise it could
    // win the race and the call would be refused.
    entered.get_future().wait();

    // std::launch::async forces a thread of its own. A deferred task would not run until waited
    // for, and wait_for() would not report a timeout.
    auto deleted = std::async(std::launch::async, [&] { context.reset(); });
    // A deletion that did not wait would be over long before this.
    EXPECT_EQ(deleted.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    release.set_value();
    caller.join();
    deleted.wait();
    // The callback refers to locals that are destroyed before the rig, which was declared first,
    // so it must not stay installed.
    rig.can.host.on_log = nullptr;
    // The pointer dangles by now and serves only as a value to be looked up.
    EXPECT_EQ(log(raw, "late\n"), -1);
}

TEST(PluginInterface, KeepsItsSettingsThroughDialogsSavingAndLoading)
{
    PluginRig rig;
    ZelCanIf& bus = rig.can.add();
    ZelDllIf& plugin = rig.add_plugin("echo");
    ASSERT_NE(plugin.properties()->find("Gain"), nullptr);
    EXPECT_EQ(plugin.properties()->find("Gain")->int_value(), 5);

    // As the dialog does on OK: the table's values go into the properties of the new load.
    const auto set_gain = [](QPropertyList& properties) { properties.find("Gain")->set_int(9); };
    plugin.apply_settings(true, plugin.dll_file(), "", set_gain);
    plugin.apply_settings(true, plugin.dll_file(), "", set_gain);
    EXPECT_EQ(plugin.properties()->find("Gain")->int_value(), 9);
    ASSERT_TRUE(rig.can.start());
    rig.can.stop();

    PnxConfig config;
    config.parse(saved(plugin));
    // The text was saved beforehand, as this destroys the interface and leaves the reference
    // dangling.
    rig.remove_plugin(plugin);
    rig.can.host.clear_log();
    // The plug-in extends the title when it is loaded; resetting it lets the exact comparison
    // below show that the second load adds its part once.
    rig.window.setWindowTitle("Zel");

    ZelDllIf& loaded = rig.add_plugin(config.get_group("DLL"));
    ASSERT_TRUE(rig.can.start());
    EXPECT_EQ(PluginRig::env_int("EchoGain"), 9);
    rig.can.stop();
    EXPECT_EQ(rig.menu_count("Echo"), 1);
    EXPECT_FALSE(rig.can.host.logged("already defined"));
    EXPECT_EQ(rig.window.windowTitle(), "Zel - Echo (V1.02)");
    EXPECT_THAT(saved(loaded), HasSubstr("sif0=\"CAN1\""));

    // Removing an interface must clear the channel that points to it, and the file then stores
    // NONE instead of the name.
    rig.can.remove(bus);
    EXPECT_EQ(loaded.assigned_channel(0), nullptr);
    EXPECT_THAT(saved(loaded), HasSubstr("sif0=\"NONE\""));
}

TEST(PluginInterface, KeepsStoredPropertiesOfAPluginThatCannotBeLoaded)
{
    PluginRig rig;
    PnxConfig stored;
    {
        ZelDllIf& source = rig.add_plugin("echo");
        source.properties()->find("Gain")->set_int(9);
        stored.parse(saved(source));
        rig.remove_plugin(source);
    }
    PnxConfigGroup* group = stored.get_group("DLL");
    ASSERT_NE(group, nullptr);
    // Only the path changes, so the stored Gain of 9 reaches an interface that has no plug-in to
    // declare the property. It must survive the next save all the same.
    group->write_string("dllname", "/nonexistent/plugin.so");

    ZelDllIf& broken = rig.add_plugin(group);
    EXPECT_TRUE(rig.can.host.logged("File '/nonexistent/plugin.so' is not a valid code DLL !"));
    PnxConfig again;
    again.parse(saved(broken));
    const PnxConfigGroup* properties = again.get_group("DLL")->get_group("properties");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->read_int("Gain"), 9);
}

TEST(PluginInterface, RebasesARelativePluginPathLikeItsScript)
{
    PluginRig rig;
    ZelDllIf& plugin = rig.add_plugin();
    plugin.apply_settings(true, "plugins/echo.so", "", {});
    EXPECT_TRUE(rig.can.host.logged("DLL 1: Reading DLL \"plugins/echo.so\" ...\n"));
    // Seen from /data/old the file is /data/old/plugins/echo.so; seen from /data/new the same file
    // is ../old/plugins/echo.so.
    plugin.rebase_file_paths("/data/old", "/data/new");
    EXPECT_EQ(plugin.dll_file(), "../old/plugins/echo.so");
}

TEST(PluginInterface, ReusesItsSignalsWhenLoadedAgain)
{
    PluginRig rig;
    ZelDllIf& plugin = rig.add_plugin("echo");
    const auto define = host_function<ZelApiSignalDefine>(ZEL_API_SIGNAL_DEFINE);
    EXPECT_EQ(define(plugin.context(), "Speed", ZEL_SIGNAL_DOUBLE), 0);
    EXPECT_EQ(define(plugin.context(), "Speed", ZEL_SIGNAL_DOUBLE), -1);
    EXPECT_TRUE(rig.can.host.logged("Signal 'Speed' is already defined."));
    rig.can.host.clear_log();

    // Setting the same path loads the plug-in again. The signal stays in the list but counts as
    // undefined until the new context defines it, which is why the same call succeeds once more.
    plugin.set_dll_file(plugin.dll_file());
    EXPECT_EQ(define(plugin.context(), "Speed", ZEL_SIGNAL_DOUBLE), 0);
    EXPECT_FALSE(rig.can.host.logged("already defined"));
    const ZelSignal* speed = plugin.signal_list().find("Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->value_type(), ZelSignalType::real);
    EXPECT_TRUE(speed->is_defined());
}

TEST(PluginInterface, AssignsChannelsByNameOrAllByNumber)
{
    PluginRig rig;
    ZelCanIf& first = rig.can.add();
    ZelCanIf& second = rig.can.add();
    second.set_display_name("Body");
    ZelDllIf& plugin = rig.add_plugin("echo"); // asks for "CAN 1"
    plugin.assign_can_channels();
    EXPECT_EQ(plugin.assigned_channel(0), &first);
    EXPECT_TRUE(rig.can.host.logged("CAN channel 'CAN 1' will be assigned to simulation channel #0"));
    // Without a measurement the interface refuses the frame, and the plug-in hears of it.
    const uint8_t data[] = {1};
    EXPECT_EQ(host_function<ZelApiCanSend>(ZEL_API_CAN_SEND)(plugin.context(), 0, 0, 0x10, 1, data), -1);

    // Now no display name matches "CAN 1", so the interfaces are assigned in their order, channel
    // 0 to the first and 1 to the second. The repeated call must not log the message again.
    first.set_display_name("Chassis");
    plugin.assign_can_channels();
    plugin.assign_can_channels();
    EXPECT_EQ(plugin.assigned_channel(0), &first);
    EXPECT_EQ(plugin.assigned_channel(1), &second);
    EXPECT_EQ(rig.can.host.log().count("No CAN channels found - assgning all available channels"), 1);
}
