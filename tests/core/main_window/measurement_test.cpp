/*
 * Checks how a measurement is started, stopped and reported by menu commands, posted events,
 * remote control and the Escape key. Most tests load a configuration with one active interface and
 * a script, act on the main window, and then look at is_running together with the prompts or the
 * message log. Events go through deliver, which handles them before it returns; work that the
 * window puts off until later is awaited with wait_until.
 */
#include "core/main_window/interface_set.h"
#include "core/main_window/probes.h"
#include "interfaces/runtime_events.h"
#include "interfaces/signal_if.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

using test_support::wait_until;
using testing::ElementsAre;

namespace {

class MainMeasurement : public ProbedMainWindow {
protected:
    // The event type has to be named, while the arguments are deduced. Sending the events posted
    // to the window at once lets a test check the effect in its next line, without running the
    // event loop.
    template <class Event, class... Arguments>
    void deliver(Arguments... arguments)
    {
        main.post_event(std::make_unique<Event>(arguments...));
        QCoreApplication::sendPostedEvents(&main);
    }

    // A path that is not in the menu makes menu_entry throw, so a missing command fails the test
    // instead of passing as disabled.
    bool enabled(const QStringList& path) { return menu_entry(path).isEnabled(); }
};

TEST_F(MainMeasurement, CommandsFollowTheState)
{
    // Start needs an active interface, and Compile needs a script file. An empty script is enough
    // for the latter, as the third load shows.
    load("[defaults]\n[System]\nactive=false\n");
    EXPECT_FALSE(enabled({"Measure", "Start"}));
    load("[defaults]\n[System]\nactive=true\n");
    EXPECT_FALSE(enabled({"Measure", "Compile"}));
    load_script("");
    EXPECT_TRUE(enabled({"Measure", "Compile"}));

    const QList<QStringList> idle_only{{"File", "Exit"},
                                       {"File", "Reopen..."},
                                       {"Settings"},
                                       {"Measure", "Start"},
                                       {"Measure", "Compile"},
                                       {"Workspace", "Create New Workspace"},
                                       {"Window", "Create Window", "Probe"}};
    // The first round checks that the listed entries are disabled while running, the second that
    // Stop enables them again.
    for (const char* command : {"Start", "Stop"}) {
        menu_entry({"Measure", command}).trigger();
        EXPECT_EQ(main.is_running(), command == QString("Start"));
        for (const QStringList& path : idle_only)
            EXPECT_NE(enabled(path), main.is_running()) << qPrintable(path.last());
    }
    // Running a measurement is no change to the configuration.
    EXPECT_FALSE(modified());
}

TEST_F(MainMeasurement, AFailingSystemScriptFailsTheCompileAndTheStart)
{
    load_script("");
    main.compile();
    EXPECT_EQ(prompts.messages.at(0).text, "Reload/Compile was successful.");

    // The file changes behind the program's back, without a new load, so compile has to read it
    // from disk again to notice the error.
    directory.write("script.sig", "on start { nonsense }");
    main.compile();
    EXPECT_TRUE(prompts.messages.at(1).text.startsWith("Reload/Compile failed !"));
    main.start();
    EXPECT_TRUE(prompts.messages.back().text.startsWith("Start failed !"));
    EXPECT_FALSE(main.is_running());
}

TEST_F(MainMeasurement, UnderRemoteControlNothingWaitsForAUserAndTheWindowStays)
{
    // Each of the following calls would otherwise put a message or question before the user. Here
    // the text must go to the message log, and close must refuse by itself.
    ZelSysIf::global().set_remote_controlled(true);
    load_script("on start { nonsense }");
    main.compile();
    main.start();
    main.communication_failed("Timeout");
    main.load_configuration(directory.filePath("missing.zel"));
    EXPECT_FALSE(main.close());

    EXPECT_TRUE(prompts.messages.empty());
    for (const char* line :
         {"Compile failed.", "Start failed !", "reason: Timeout", "Unable to open", "close not possible"})
        EXPECT_TRUE(messages.logged(line)) << line;
}

TEST_F(MainMeasurement, ABrokenConnectionStopsAndIsReportedOnceAMeasurement)
{
    load_script("");
    // The number is the expected total of prompts so far. The second failure of a round arrives
    // when the measurement has already stopped and adds none, while the next start makes reporting
    // possible again: 1 after the first round, 2 after the second.
    for (const size_t reports : {1, 2}) {
        main.start();
        deliver<ZelCommunicationFailedEvent>("Timeout");
        deliver<ZelCommunicationFailedEvent>("Timeout");
        EXPECT_FALSE(main.is_running());
        EXPECT_EQ(prompts.messages.size(), reports);
    }
}

TEST_F(MainMeasurement, EventsRestartSelectAndShutDown)
{
    load_script("");
    main.create_new_workspace();
    deliver<ZelStartMeasurementEvent>();
    deliver<ZelSelectWorkspaceEvent>(0);
    // No workspace has the id 7, so the selection of 0 from the event before must stand.
    deliver<ZelSelectWorkspaceEvent>(7);
    EXPECT_EQ(main.current_workspace_id(), 0);

    // The restart has two halves: the stop is complete when the event has been handled, but the
    // new start comes later from the event loop.
    deliver<ZelRestartMeasurementEvent>(0u);
    EXPECT_FALSE(main.is_running());
    EXPECT_TRUE(wait_until([&] { return main.is_running(); }));

    // Modes 3 and -1 are out of range and must run no command; mode 2 stops the measurement and
    // asks for a reboot. Exactly one recorded command proves both.
    for (const int mode : {3, -1, 2})
        deliver<ZelShutdownEvent>(mode);
    EXPECT_FALSE(main.is_running());
    EXPECT_THAT(commands.recorded, ElementsAre(QStringList{"systemctl", "reboot"}));
}

TEST_F(MainMeasurement, AStartWaitsUntilTheSettingsDialogHasClosed)
{
    load_script("");
    // The replaced dialog posts the start while it is still open, which is the moment under test.
    // Its result true stands for accepted settings and therefore marks the configuration as
    // modified.
    ZelSignalIfRegistry::global().set_settings_dialog("System", [this](ZelSignalIf&, QWidget*) {
        deliver<ZelStartMeasurementEvent>();
        EXPECT_FALSE(main.is_running());
        return true;
    });
    menu_entry({"Settings", "System Settings", "System 1"}).trigger();
    // The registry is global and the function refers to this test, so it must be taken out before
    // the test ends.
    ZelSignalIfRegistry::global().set_settings_dialog("System", {});
    EXPECT_TRUE(modified());
    EXPECT_TRUE(wait_until([&] { return main.is_running(); }));
}

TEST_F(MainMeasurement, NoMoreInterfacesAreMadeThanTheProgramServesAndTheMenuListsThemAll)
{
    for (std::size_t i = 0; i < ZelInterfaceSet::most_interfaces; ++i)
        ASSERT_NE(main.interfaces().create("System", nullptr), nullptr);
    // One more than the limit yields null and must leave the number of interfaces as it was.
    EXPECT_EQ(main.interfaces().create("System", nullptr), nullptr);
    EXPECT_EQ(ZelSignalIf::interfaces().size(), ZelInterfaceSet::most_interfaces);
    EXPECT_TRUE(menu_entry({"Settings", "System Settings", "System 64"}).isEnabled());
}

TEST_F(MainMeasurement, EscapeStopsUnlessItIsTypedIntoATextFieldOrClosesAMenu)
{
    load_script("");
    ProbeWindow& probe = open_probe();
    auto* field = new QLineEdit(&probe);
    field->show();
    // Keyboard focus counts only within the active window, so the main window is activated before
    // the focus is set, and again after the popup menu.
    QApplication::setActiveWindow(&main);
    main.start();

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(main.is_running());

    // Here Escape belongs to the open menu, which it closes. In the menu bar below it just leaves
    // the bar.
    QMenu menu;
    menu.addAction("Entry");
    menu.popup({});
    menu.setFocus();
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_TRUE(main.is_running());

    QApplication::setActiveWindow(&main);
    main.menuBar()->setFocus();
    QTest::keyClick(main.menuBar(), Qt::Key_Escape);
    EXPECT_TRUE(main.is_running());

    probe.setFocus();
    // The key goes to whichever widget really received the focus, since setFocus on the probe may
    // pass it on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(main.is_running());
}

} // namespace
