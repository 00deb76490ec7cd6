/*
 * Opens probe windows in a rig and follows them through measurement, closing, editing, saving and
 * loading. The tests come in two groups that share one fixture: the first covers the window
 * itself, its index, timers, properties and messages, the second its place in a workspace, its
 * frame and its stored geometry. rig.configuration_changes counts the reported changes; tests set
 * it to 0 after opening their windows, so that later actions alone are counted.
 */
#include "core/data_window/window_placement.h"
#include "probe_window.h"
#include "support/fake_prompts.h"
#include "support/gui.h"
#include "widgets/window_properties.h"

#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace test_support;

using DataWindow = ProbeWindowTest;
using WindowPlacement = ProbeWindowTest;

TEST_F(DataWindow, TakesTheLowestFreeIndexOfItsType)
{
    ProbeWindow& first = open();
    // The first window holds index 1, so this one gets 2. Once the first is closed, the next
    // window takes 1 again although 2 is still in use.
    EXPECT_EQ(open().caption(), "Probe 2");
    EXPECT_TRUE(first.close_window());
    EXPECT_EQ(rig.workspace(0)->subWindowList().size(), 1);
    EXPECT_EQ(open().index(), 1);
    // Type names are compared with their case, so probe is unknown and nothing opens.
    EXPECT_EQ(open_data_window("probe"), nullptr);
}

TEST_F(DataWindow, ASingleInstanceTypeOpensOnce)
{
    DataWindowType::append({.name = "Single",
                            .flags = DataWindowType::single_instance,
                            .factory = [](auto*, QWidget* parent) { return new ProbeWindow(parent, "Single"); }});
    ZelDataWindow& only = rig.open("Single");
    EXPECT_EQ(open_data_window("Single"), nullptr);
    only.close_window();
    EXPECT_NE(open_data_window("Single"), nullptr);
}

TEST_F(DataWindow, FollowsTheMeasurement)
{
    ProbeWindow& window = open();
    ProbeWindow& timerless = open();
    const auto& status = child<QLabel>(window, "status_label");
    // The timer below runs at 10 ms, so a rate of 5 is raised to that lower bound.
    window.set_update_rate(5);

    ASSERT_TRUE(rig.start());
    EXPECT_EQ(status.text(), "Status: Online");
    EXPECT_EQ(child<QTimer>(window, "update_timer").interval(), 10);
    EXPECT_FALSE(child<QTimer>(window, "room_timer").isActive());
    EXPECT_TRUE(child<QTimer>(timerless, "room_timer").isActive()) << "it keeps room in the queues instead";
    EXPECT_FALSE(child<QToolButton>(window, "window_log_to_file").isEnabled());
    window.pause_button()->click();
    EXPECT_EQ(status.text(), "Status: Paused");
    // Pausing changes the status but does not stop the updates.
    EXPECT_TRUE(wait_until([&] { return window.updates >= 3; }));
    EXPECT_FALSE(window.close_window());
    // The frame is a second way to close, and it must refuse during a measurement just as the
    // window does.
    EXPECT_FALSE(window.placement().frame()->close());
    EXPECT_TRUE(window.is_open() && window.isVisible());

    rig.stop();
    EXPECT_EQ(status.text(), "Status: Offline");
    EXPECT_FALSE(window.is_paused() || window.pause_button()->isEnabled());
    // One update in the whole measurement, while the window with an update rate had at least
    // three.
    EXPECT_EQ(timerless.updates, 1);
    EXPECT_FALSE(child<QTimer>(timerless, "room_timer").isActive());
}

TEST_F(DataWindow, TheFramesCloseButtonAsksTheWindow)
{
    const QPointer<ProbeWindow> window = &open();
    const QPointer<QMdiSubWindow> frame = window->placement().frame();
    window->closable = false;
    EXPECT_FALSE(frame->close());

    window->closable = true;
    rig.configuration_changes = 0;
    EXPECT_TRUE(frame->close());
    // The window leaves the list at once, but it and its frame are deleted later, hence the wait
    // at the end.
    EXPECT_TRUE(ZelDataWindow::windows().empty());
    EXPECT_GT(rig.configuration_changes, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window && !frame; }));
}

TEST_F(DataWindow, PropertiesChangeTheConfigurationOnlyWhenEdited)
{
    ProbeWindow& window = open();
    FakePrompts prompts;
    rig.configuration_changes = 0;
    // Has to be set before the click, because it is what answers the dialog when it opens.
    // Accepting without an edit must report no change.
    prompts.on_dialog = [](QDialog& dialog) {
        screenshot(dialog, "window_properties");
        dialog.accept();
    };
    child<QToolButton>(window, "window_properties").click();
    EXPECT_EQ(rig.configuration_changes, 0);

    prompts.on_dialog = [](QDialog& dialog) {
        auto& properties = static_cast<ZelWindowProperties&>(dialog);
        properties.set_title("Größe <温度>");
        properties.set_identifier("left");
        properties.set_update_rate(40);
        dialog.accept();
    };
    window.open_properties_dialog();
    // Three edited properties are reported as one change.
    EXPECT_EQ(rig.configuration_changes, 1);

    const ProbeWindow& loaded = rig.reopen(window);
    EXPECT_EQ(loaded.placement().frame()->windowTitle(), "Größe <温度>");
    EXPECT_EQ(loaded.identifier(), "left");
    EXPECT_EQ(loaded.update_rate(), 40);
    // The title is shown as it stands in the frame but escaped in the description, where <温度>
    // would otherwise be taken for a tag.
    EXPECT_TRUE(loaded.describe().contains("Größe &lt;温度&gt;"));
}

TEST_F(DataWindow, ReachesHelpAndTheMessageWindow)
{
    ProbeWindow& window = open();
    QTest::keyClick(&window, Qt::Key_F1);
    child<QToolButton>(window, "window_help").click();
    EXPECT_EQ(rig.help_pages, QStringList({"ProbeWindow", "ProbeWindow"}));

    window.info("one");
    // A line break is added when the text has none: both messages end in exactly one, though two
    // brings its own.
    window.warning("two\n");
    EXPECT_EQ(rig.host.log(ZelLogLevel::info), "Probe 1: one\n");
    EXPECT_EQ(rig.host.log(ZelLogLevel::warning), "Warning in Probe 1: two\n");
}

TEST_F(WindowPlacement, SurvivesSavingAndLoading)
{
    // Visiting workspace 4 makes it available, so a window stored with id 4 stays there. Workspace
    // 9 has not been visited, and its window lands in 0.
    rig.select_workspace(4);
    rig.select_workspace(0);
    const struct {
        const char* keys;
        int workspace_id;
    } cases[] = {
        {"workspace_id=0", 0},
        {"workspace_id=4", 4},
        {"workspace_id=9", 0},
        {"workspace_id=0\nstartup_hidden=true", 0},
        {"workspace_id=0\nmaximized=true", 0},
        {"workspace_id=0\nminimized=true", 0},
        {"workspace_id=-1\ndetached=true", ZelDataWindow::no_workspace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto& window = rig.load(std::string("[Probe]\ngeometry=( 30 40 500 200 )\nindex=1\n") + c.keys + "\n");
        window.placement().restore_window_state();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.workspace_id(), c.workspace_id);
        // The detached case has no frame, so the checks inside are skipped for it.
        if (const QMdiSubWindow* frame = window.placement().frame()) {
            EXPECT_EQ(frame->mdiArea(), rig.workspace(c.workspace_id));
            EXPECT_EQ(frame->isHidden(), window.is_startup_hidden());
            // Relies on the state being the last key of its case; a key added behind it would make
            // the expectation false.
            EXPECT_EQ(frame->isMaximized(), std::string_view(c.keys).ends_with("maximized=true"));
            EXPECT_EQ(frame->isMinimized(), std::string_view(c.keys).ends_with("minimized=true"));
        }

        const std::string saved = rig.save(window);
        // The size before maximising or minimising is what gets remembered, so the stored
        // rectangle survives in these states too.
        EXPECT_EQ(window.placement().normal_geometry(), QRect(30, 40, 500, 200));
        ZelDataWindow& again = rig.reopen(window);
        again.placement().restore_window_state();
        EXPECT_EQ(rig.save(again), saved);
        // Frees index 1, with which the next case is loaded again.
        rig.delete_windows();
    }
}

TEST_F(WindowPlacement, IgnoresAGeometryThatNoWindowCanHave)
{
    // A negative size, one far beyond any screen, and a number in place of a rectangle. The height
    // has to end between 100 and 1000 in each case.
    for (const char* geometry : {"( 0 0 -5 0 )", "( 0 0 2000000000 2000000000 )", "7"}) {
        const auto& window = rig.load(std::string("[Probe]\ngeometry=") + geometry + "\n");
        EXPECT_THAT(window.height(), testing::AllOf(testing::Gt(100), testing::Lt(1000))) << geometry;
    }
}

TEST_F(WindowPlacement, DetachesAndAttachesToTheCurrentWorkspace)
{
    ProbeWindow& window = open();
    const QSize size = window.size();
    rig.configuration_changes = 0;

    window.detach_from_workspace();
    EXPECT_TRUE(window.isWindow() && window.isVisible());
    EXPECT_EQ(window.workspace_id(), ZelDataWindow::no_workspace);
    EXPECT_TRUE(rig.workspace(0)->subWindowList().isEmpty());

    QMdiArea& other = rig.select_workspace(7);
    window.attach_to_workspace();
    // Attaching goes to the workspace selected now, not back to 0 where the window was opened.
    EXPECT_EQ(window.workspace_id(), 7);
    EXPECT_EQ(window.placement().frame()->mdiArea(), &other);
    EXPECT_EQ(window.placement().frame()->pos(), QPoint(20, 20));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), size);
    // One change for detaching and one for attaching; selecting another workspace adds none.
    EXPECT_EQ(rig.configuration_changes, 2);
}

TEST_F(WindowPlacement, TheFrameFollowsTheWindowsIcon)
{
    ProbeWindow& window = open();
    const QIcon icon(QPixmap(16, 16));
    window.setWindowIcon(icon);
    // QIcon has no equality operator, but copies of an icon share their cache key.
    EXPECT_EQ(window.placement().frame()->windowIcon().cacheKey(), icon.cacheKey());
}

TEST_F(WindowPlacement, WindowAndFrameGoTogether)
{
    const QPointer<ProbeWindow> window = &open();
    window->hide();
    EXPECT_TRUE(window->placement().frame()->isHidden());
    window->placement().activate();
    EXPECT_TRUE(window->isVisible());
    // The window lives inside its frame and is deleted along with it, which clears the pointer.
    delete window->placement().frame();
    EXPECT_FALSE(window);
}

TEST_F(WindowPlacement, RestoringOneWindowEndsTheMaximisingOfItsWorkspaceOnly)
{
    // Hidden, so its maximised state is held by the placement without being visible. Leaving
    // workspace 0 and coming back must not lose it; showNormal() on the frame beside it must end
    // it, but not that of the detached window.
    auto& neighbour = rig.load("[Probe]\nmaximized=true\nstartup_hidden=true\n");
    auto& detached = rig.load("[Probe]\nmaximized=true\ndetached=true\n");
    QMdiSubWindow& frame = *open().placement().frame();
    frame.showMaximized();
    rig.select_workspace(1);
    rig.select_workspace(0);
    EXPECT_TRUE(frame.isMaximized() && neighbour.placement().is_maximized());

    frame.showNormal();
    EXPECT_FALSE(neighbour.placement().is_maximized());
    EXPECT_TRUE(detached.placement().is_maximized());
}

TEST_F(WindowPlacement, OfSeveralWindowsStoredAsMaximisedOneIs)
{
    for (int count = 0; count < 3; ++count)
        rig.load("[Probe]\ngeometry=( 30 40 500 200 )\nmaximized=true\n");
    for (const ZelDataWindow* window : ZelDataWindow::windows())
        window->placement().restore_window_state();

    int maximized = 0;
    for (const ZelDataWindow* window : ZelDataWindow::windows()) {
        ZelWindowPlacement& placement = window->placement();
        // Takes over the state the frame really has. Maximising one window can end it for another,
        // so the stored flag and the frame are compared afterwards, and the normal geometry must
        // be unharmed.
        placement.remember_geometry();
        EXPECT_EQ(placement.normal_geometry(), QRect(30, 40, 500, 200));
        EXPECT_EQ(placement.is_maximized(), placement.frame()->isMaximized());
        maximized += placement.is_maximized();
    }
    EXPECT_GE(maximized, 1);
}
