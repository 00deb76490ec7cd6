/*
 * Runs the video window and the settings dialog as a user would and checks what both show and
 * store. The window tests share a fixture that adds interfaces to a rig, opens windows by name and
 * answers menus from a queue. Pictures are checked by playing a generated grey video whose shade
 * gives the frame number, so a grabbed widget tells which frame it shows. Frames and full-screen
 * changes arrive through the event loop, so the tests poll for them instead of checking at once.
 * The dialog tests work without the rig, on a bare dialog or through configure() on a single
 * interface.
 */
#include "simrec/dialog_simrec_settings.h"
#include "simrec/simrec_if.h"
#include "simrec/simrec_video.h"
#include "simrec/video/test_videos.h"
#include "simrec/video/video_engine.h"
#include "simrec/video/video_output.h"
#include "simrec/video/video_sources.h"
#include "simrec/video_view.h"
#include "support/fake_prompts.h"
#include "support/gui.h"
#include "support/window_rig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using test_support::child;
using test_support::wait_until;

namespace {

class SimRecWindow : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this registration is repeated within one
    // process. It has to come before a test body opens "SimRecVideo" by name.
    SimRecWindow() { register_simrec_video_window(); }

    // Interfaces are listed in the order they are added, so the first call in a test gives "SimRec
    // 1" and the second "SimRec 2".
    ZelSimRecIf& add_simrec()
    {
        auto& simrec = rig.add_interface<ZelSimRecIf>(&rig.host, &rig.host.notification);
        simrec.set_active(true);
        return simrec;
    }

    // Reads the entries in list order, with the blank one at index 0. A position in this list is
    // therefore also the index that combo_selection_changed() takes: 2 means "SimRec 2".
    static QStringList entries(const ZelSimRecVideo& window)
    {
        const auto& combo = child<QComboBox>(window, "source");
        QStringList texts;
        for (int index = 0; index < combo.count(); ++index)
            texts.append(combo.itemText(index));
        return texts;
    }

    // Declared first and so destroyed last: the rig and its interfaces, which may still have a
    // video from this folder open, go before the files do.
    test_support::TempDir folder;
    test_support::WindowRig rig;
    test_support::FakePrompts prompts;
};

TEST_F(SimRecWindow, AttachesToOneInterfaceAtATime)
{
    ZelSimRecIf& first = add_simrec();
    ZelSimRecIf& second = add_simrec();
    // With two interfaces free and nothing chosen, a new window takes the first.
    auto& window = rig.open<ZelSimRecVideo>("SimRecVideo");
    EXPECT_EQ(window.simrec_if(), &first);
    EXPECT_EQ(first.video_window(), &window);
    EXPECT_EQ(entries(window), (QStringList{"", "SimRec 1", "SimRec 2"}));

    // A second window on the same interface stays empty.
    auto& other = rig.open<ZelSimRecVideo>("SimRecVideo");
    EXPECT_EQ(other.simrec_if(), &first);
    EXPECT_EQ(first.video_window(), &window);
    // Destroying the window that never became the interface's video window must not clear the
    // pointer to the one that did.
    delete &other;
    EXPECT_EQ(first.video_window(), &window);

    // Switching has to release the old interface as well as claim the new one, or the first would
    // keep pointing at a window that has left it.
    window.combo_selection_changed(2);
    EXPECT_EQ(second.video_window(), &window);
    EXPECT_EQ(first.video_window(), nullptr);
    // The first interface is free again by now and would be the default, so getting the second one
    // shows that the choice was saved and restored.
    auto& reopened = rig.reopen(window);
    EXPECT_EQ(reopened.simrec_if(), &second);
    // The stored name has no space, unlike the "SimRec 2" in the list.
    EXPECT_NE(test_support::WindowRig::save(reopened).find("srif=\"SimRec2\""), std::string::npos);

    // Index 0 is the blank entry and detaches the window, while both interfaces stay in the list.
    reopened.combo_selection_changed(0);
    EXPECT_EQ(reopened.simrec_if(), nullptr);
    EXPECT_EQ(entries(reopened).size(), 3);
    // An empty choice does not outlast reopening: the window attaches to the first interface as a
    // new one would.
    auto& detached = rig.reopen(reopened);
    EXPECT_EQ(detached.simrec_if(), &first);

    // Removing the attached interface leaves the window empty, although "SimRec 2" is free. The
    // remaining entry keeps its number.
    rig.remove_interface(first);
    EXPECT_EQ(detached.simrec_if(), nullptr);
    EXPECT_EQ(entries(detached), (QStringList{"", "SimRec 2"}));
    // A window without an interface takes the next one added; once attached, it is not moved by a
    // further one.
    ZelSimRecIf& third = add_simrec();
    EXPECT_EQ(detached.simrec_if(), &third);
    add_simrec();
    EXPECT_EQ(detached.simrec_if(), &third);
}

TEST_F(SimRecWindow, LocksTheChoiceWhileAMeasurementRuns)
{
    add_simrec();
    ZelSimRecIf& second = add_simrec();
    auto& window = rig.open<ZelSimRecVideo>("SimRecVideo");
    // The window starts on the first interface, so ending on the second proves that the menu entry
    // made the change.
    prompts.menu_choices = {"SimRec 2"};
    window.show_context_menu({});
    EXPECT_EQ(window.simrec_if(), &second);

    ASSERT_TRUE(rig.start());
    // The source is locked only between start and stop, while Pause in the same context menu goes
    // on working.
    EXPECT_FALSE(child<QComboBox>(window, "source").isEnabled());
    prompts.menu_choices = {"Pause"};
    window.show_context_menu({});
    EXPECT_TRUE(window.is_paused());
    rig.stop();
    EXPECT_TRUE(child<QComboBox>(window, "source").isEnabled());

    // Unlike windows that show signals, it closes during a measurement.
    ASSERT_TRUE(rig.start());
    // Closing must also clear the interface's pointer to the window, since the measurement is
    // still running with that interface.
    EXPECT_TRUE(window.close_window());
    EXPECT_EQ(second.video_window(), nullptr);
    rig.stop();
}

TEST_F(SimRecWindow, ShowsTheFirstFrameInTheWindowAndOnTheScreen)
{
    ZelSimRecIf& simrec = add_simrec();
    simrec.apply_settings({.active = true,
                           .video_mode = ZelSimRecIf::VideoMode::replay,
                           .video_file = test_videos::make_grey_video(folder, "grey.avi", "mpeg4")});
    auto& window = rig.open<ZelSimRecVideo>("SimRecVideo");
    window.resize(400, 340);
    ZelVideoView& view = window.get_video_widget();
    // The frame in the middle of the picture, which is painted scaled.
    const auto centre = [](QWidget& widget) {
        // Takes an 8 by 8 block around the middle, away from borders and scaled edges. In a widget
        // 400 wide the middle is x = 199, so the block covers x = 195 to 202.
        const QPoint middle = widget.rect().center();
        return test_videos::grey_frame(widget.grab().toImage().copy(middle.x() - 4, middle.y() - 4, 8, 8));
    };
    // Frame 0 has to appear before the engine is started.
    EXPECT_TRUE(wait_until([&] { return centre(view) == 0; })) << centre(view);
    // The engine is paused before the seek so that playback cannot run past the target. At 1.0 s
    // the picture is frame 25, which makes 25 frames a second.
    ASSERT_EQ(simrec.video_engine().start(), ZelVideoEngine::ok);
    simrec.video_engine().pause();
    ASSERT_EQ(simrec.video_engine().setPositionAbs(1.0), ZelVideoEngine::ok);
    EXPECT_TRUE(wait_until([&] { return centre(view) == 25; })) << centre(view);
    test_support::screenshot(window, "simrec_video");

    EXPECT_EQ(simrec.video_engine().toggleFullScreen(), ZelVideoEngine::ok);
    // An assertion rather than an expectation, because the lines below dereference the full-screen
    // widget.
    ASSERT_TRUE(wait_until([&] { return view.full_screen() != nullptr; }));
    EXPECT_TRUE(view.full_screen()->isFullScreen());
    // The widget can exist before it has its final size, so the grab waits until it has grown
    // beyond the view.
    EXPECT_TRUE(wait_until([&] { return view.full_screen()->width() > view.width(); }));
    EXPECT_EQ(centre(*view.full_screen()), 25);
    test_support::screenshot(*view.full_screen(), "simrec_video_full_screen");
    simrec.video_engine().toggleFullScreen();
    EXPECT_TRUE(wait_until([&] { return view.full_screen() == nullptr; }));
}

// As in every data window, Pause holds what the window shows; the video plays on behind it.
TEST_F(SimRecWindow, PauseHoldsThePictureWhileTheVideoMovesOn)
{
    ZelSimRecIf& simrec = add_simrec();
    simrec.apply_settings({.active = true,
                           .video_mode = ZelSimRecIf::VideoMode::replay,
                           .video_file = test_videos::make_grey_video(folder, "grey.avi", "mpeg4")});
    auto& window = rig.open<ZelSimRecVideo>("SimRecVideo");
    ZelVideoView& view = window.get_video_widget();
    ZelVideoEngine& engine = simrec.video_engine();
    const auto centre = [](QWidget& widget) {
        const QPoint middle = widget.rect().center();
        return test_videos::grey_frame(widget.grab().toImage().copy(middle.x() - 4, middle.y() - 4, 8, 8));
    };
    // Waits for the frame to reach the view's output, not for it to be painted, so it also works
    // while the window holds an older picture. A failed assertion in here leaves only this lambda;
    // the test itself goes on.
    const auto move_to = [&](double seconds, int frame) {
        ASSERT_EQ(engine.setPositionAbs(seconds), ZelVideoEngine::ok);
        ASSERT_TRUE(wait_until([&] { return test_videos::grey_frame(view.output().frame()) == frame; }));
    };
    // The same menu entry pauses and resumes, so calls have to be counted: an odd number leaves
    // the window paused.
    const auto toggle_pause = [&] {
        prompts.menu_choices = {"Pause"};
        window.show_context_menu({});
    };

    ASSERT_TRUE(rig.start());
    // This pauses the engine, so that only the seeks move the video. It is separate from the
    // window's own Pause, which is what the test is about.
    ASSERT_EQ(engine.pause(), ZelVideoEngine::ok);
    move_to(0.4, 10);
    EXPECT_TRUE(wait_until([&] { return centre(view) == 10; })) << centre(view);
    toggle_pause();
    ASSERT_TRUE(window.is_paused());
    move_to(1.0, 25);
    // Frame 25 has already arrived. The extra 50 ms let a wrong repaint happen, since polling
    // cannot show that something stays unchanged.
    QTest::qWait(50);
    EXPECT_EQ(centre(view), 10);
    ASSERT_EQ(engine.toggleFullScreen(), ZelVideoEngine::ok);
    ASSERT_TRUE(wait_until([&] { return view.full_screen() != nullptr; }));
    // The full screen opens after the pause and still has to show the held frame 10, not the newer
    // 25.
    EXPECT_EQ(centre(*view.full_screen()), 10);
    engine.toggleFullScreen();
    ASSERT_TRUE(wait_until([&] { return view.full_screen() == nullptr; }));

    toggle_pause();
    // Resuming shows the latest frame without another seek.
    EXPECT_TRUE(wait_until([&] { return centre(view) == 25; })) << centre(view);
    // The stop ends a pause too.
    toggle_pause();
    move_to(1.6, 40);
    rig.stop();
    EXPECT_TRUE(wait_until([&] { return centre(view) == 40; })) << centre(view);
}

TEST_F(SimRecWindow, EscapeLeavesTheFullScreenAndNotTheMeasurement)
{
    ZelSimRecIf& simrec = add_simrec();
    simrec.apply_settings({.active = true,
                           .video_mode = ZelSimRecIf::VideoMode::replay,
                           .video_file = test_videos::make_grey_video(folder, "grey.avi", "mpeg4")});
    ZelVideoView& view = rig.open<ZelSimRecVideo>("SimRecVideo").get_video_widget();
    // As the main window has it: during a measurement Escape stops it, wherever it is pressed.
    struct StopOnEscape : QObject {
        // Being installed on the application, it sees a key press before the receiving widget
        // does, and returning true consumes it. The full screen must therefore take Escape before
        // it is delivered as a KeyPress.
        bool eventFilter(QObject* /*watched*/, QEvent* event) override
        {
            const bool escape =
                event->type() == QEvent::KeyPress && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
            stops += escape;
            return escape;
        }
        int stops = 0;
    } accelerators;
    // The filter lives on the stack. Qt forgets a filter object once it is destroyed, so it needs
    // no explicit removal.
    qApp->installEventFilter(&accelerators);

    ASSERT_TRUE(rig.start());
    ASSERT_EQ(simrec.video_engine().toggleFullScreen(), ZelVideoEngine::ok);
    ASSERT_TRUE(wait_until([&] { return view.full_screen() != nullptr; }));
    QTest::keyClick(view.full_screen(), Qt::Key_Escape);
    EXPECT_TRUE(wait_until([&] { return view.full_screen() == nullptr; }));
    // Zero means that Escape closed the full screen without ever reaching the handler that stands
    // for stopping the measurement.
    EXPECT_EQ(accelerators.stops, 0);
    rig.stop();
}

// Closing what it shows, as when the file is changed or a recording ends, leaves nothing for the full screen: it ends,
// rather than stay black until Escape.
TEST_F(SimRecWindow, TheFullScreenEndsWhenTheVideoCloses)
{
    ZelSimRecIf& simrec = add_simrec();
    simrec.apply_settings({.active = true,
                           .video_mode = ZelSimRecIf::VideoMode::replay,
                           .video_file = test_videos::make_grey_video(folder, "grey.avi", "mpeg4")});
    ZelVideoView& view = rig.open<ZelSimRecVideo>("SimRecVideo").get_video_widget();
    ASSERT_TRUE(rig.start());
    ASSERT_EQ(simrec.video_engine().toggleFullScreen(), ZelVideoEngine::ok);
    ASSERT_TRUE(wait_until([&] { return view.full_screen() != nullptr; }));
    ASSERT_EQ(simrec.video_engine().close(), ZelVideoEngine::ok);
    EXPECT_TRUE(wait_until([&] { return view.full_screen() == nullptr; }));
    // Only the full screen goes; the view inside the window stays.
    EXPECT_TRUE(view.isVisible());
    rig.stop();
}

using Mode = ZelSimRecIf::VideoMode;

TEST(SimRecSettings, EnablesWhatTheModeUses)
{
    test_support::TempDir folder;
    ZelDialogSimRecSettings dialog(nullptr);
    dialog.set_capture_device_list({"Camera", "Test Pattern"});
    dialog.set_compressor_list({"mjpeg", "mpeg4"});
    const auto enabled = [&](const char* name) { return child<QWidget>(dialog, name).isEnabled(); };
    // While the interface is not activated these are locked, but OK and the activation box stay
    // usable, as otherwise it could not be switched on or the dialog confirmed.
    const char* const grid[] = {"combo_mode",     "le_script_file",   "le_video_file",
                                "pb_popup_video", "le_data_file",     "pb_select_data_file",
                                "cb_compressor",  "combo_compressor", "combo_capture"};
    for (const char* name : grid)
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("pb_ok"));
    EXPECT_TRUE(enabled("cb_activate"));

    dialog.set_activated(true);
    // What each mode unlocks. Capture needs files, compression and a device; grabber takes a
    // device but has no files, so its row is false, false, true.
    const struct {
        Mode mode;
        bool files;
        bool compression;
        bool capture;
    } cases[] = {
        {Mode::disabled, false, false, false},
        {Mode::replay, true, false, false},
        {Mode::capture, true, true, true},
        {Mode::grabber, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        dialog.set_video_mode(c.mode);
        test_support::screenshot(dialog, QString("simrec_settings_mode_%1").arg(int(c.mode)));
        EXPECT_TRUE(enabled("combo_mode"));
        EXPECT_EQ(enabled("le_video_file"), c.files);
        EXPECT_EQ(enabled("le_data_file"), c.files);
        EXPECT_EQ(enabled("cb_compressor"), c.compression);
        EXPECT_EQ(enabled("combo_capture"), c.capture);
    }

    dialog.set_video_mode(Mode::capture);
    dialog.set_compressor("mpeg4");
    EXPECT_TRUE(enabled("combo_compressor"));
    EXPECT_EQ(dialog.compressor(), "mpeg4");
    // An empty name must read back as empty, even though the list still holds two compressors.
    dialog.set_compressor("");
    EXPECT_EQ(dialog.compressor(), "");
    dialog.set_capture_device("Test Pattern");
    // A device that is not in the list leaves the previous choice in place.
    dialog.set_capture_device("nonesuch");
    EXPECT_EQ(dialog.capture_device(), "Test Pattern");

    // The mode owns the video file; the same mode keeps it.
    dialog.set_video_file(folder.filePath("new.avi"));
    dialog.set_video_mode(Mode::capture);
    EXPECT_EQ(dialog.video_file(), folder.filePath("new.avi"));
    // A capture may name a file that does not exist yet, so OK stays enabled. Replay, below, locks
    // OK for the same path.
    EXPECT_TRUE(enabled("pb_ok"));
    dialog.set_video_mode(Mode::replay);
    EXPECT_EQ(dialog.video_file(), "");
    dialog.set_video_file(folder.filePath("new.avi"));
    EXPECT_FALSE(enabled("pb_ok"));
    // Files stored with backslashes are found as the interface finds them.
    dialog.set_video_file(folder.write("old.avi", "x").replace('/', '\\'));
    dialog.set_data_file(folder.write("drive.csv", "a\n").replace('/', '\\'));
    EXPECT_TRUE(enabled("pb_ok"));
    dialog.set_data_file("");
    dialog.set_video_file(folder.filePath("new.avi"));
    // Setting the index from code does not emit activated(), which Qt sends only for a user's
    // choice, so the signal is emitted by hand. Leaving replay also frees OK from the missing
    // video file.
    child<QComboBox>(dialog, "combo_mode").setCurrentIndex(3);
    emit child<QComboBox>(dialog, "combo_mode").activated(3);
    EXPECT_EQ(dialog.video_mode(), Mode::grabber);
    EXPECT_TRUE(enabled("pb_ok"));
}

TEST(SimRecSettings, ChoosesACaptureFileWithItsExtension)
{
    test_support::TempDir folder;
    test_support::FakePrompts prompts;
    ZelDialogSimRecSettings dialog(nullptr);
    dialog.set_activated(true);
    dialog.set_video_mode(Mode::capture);
    const QString dotted = folder.filePath("video.files/clip");
    prompts.files = {{folder.filePath("clip")}, {dotted}};
    child<QPushButton>(dialog, "pb_select_video_file").click();
    // A chosen name without an extension gets one: "clip" becomes "clip.avi".
    EXPECT_EQ(dialog.video_file(), folder.filePath("clip.avi"));
    child<QPushButton>(dialog, "pb_select_video_file").click();
    EXPECT_EQ(dialog.video_file(), dotted);

    const QString existing = folder.write("taken.avi", "x");
    prompts.files = {{existing}};
    child<QPushButton>(dialog, "pb_select_video_file").click();
    EXPECT_EQ(dialog.video_file(), existing);
    // Only the file that exists brings up a message; the two picks before it were silent. The
    // warning does not reject the choice, which stays in the dialog.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "File '" + existing + "' already exists !\n");

    dialog.set_data_file(folder.write("drive.csv", "a\n"));
    prompts.menu_choices = {"Make absolute path"};
    test_support::screenshot(dialog, "simrec_settings");
}

TEST(SimRecSettings, AppliesWhatTheUserChose)
{
    // Set before the capture devices are asked for and removed at the end, since the environment
    // is shared by the whole process. The call to front() below needs at least one device.
    qputenv(video_test_source_variable, "1");
    test_support::FakeHost host;
    test_support::FakePrompts prompts;
    test_support::TempDir folder;
    ZelSimRecIf simrec(&host, &host.notification);
    const QString data = folder.write("drive.csv", "a;b\n1;2\n");
    // Has to be installed before configure(), which opens the dialog and returns only when it is
    // closed. The order inside matters too: activation unlocks the other fields, and a change of
    // mode clears the video file, so the mode comes before the paths.
    prompts.on_dialog = [&](QDialog& dialog) {
        test_support::screenshot(dialog, "simrec_settings_global");
        child<QCheckBox>(dialog, "cb_activate").click();
        auto& mode = child<QComboBox>(dialog, "combo_mode");
        mode.setCurrentIndex(2);
        emit mode.activated(2);
        child<QLineEdit>(dialog, "le_data_file").setText(data);
        child<QLineEdit>(dialog, "le_video_file").setText(folder.filePath("capture.avi"));
        child<QCheckBox>(dialog, "cb_compressor").click();
        child<QPushButton>(dialog, "pb_ok").click();
    };
    EXPECT_TRUE(ZelDialogSimRecSettings::configure(simrec, nullptr));
    const ZelSimRecIf::Settings settings = simrec.settings();
    EXPECT_TRUE(settings.active);
    EXPECT_EQ(settings.video_mode, Mode::capture);
    // Ticking the box without picking from the list takes the first compressor, and the untouched
    // device list likewise gives the first device.
    EXPECT_EQ(settings.compressor, ZelVideoEngine::videoCompressors().front());
    EXPECT_EQ(settings.capture_device, ZelVideoEngine::captureDevices().front());
    // The header "a;b" gives two columns, which shows that the data file was loaded and not merely
    // remembered.
    EXPECT_EQ(simrec.columns().size(), 2u);
    qunsetenv(video_test_source_variable);
}

// The dialog names the first camera in every mode; only a mode that uses the camera takes it.
TEST(SimRecSettings, OkWithoutAChangeChangesNothing)
{
    qputenv(video_test_source_variable, "1");
    test_support::FakeHost host;
    test_support::FakePrompts prompts;
    test_support::TempDir folder;
    ZelSimRecIf simrec(&host, &host.notification);
    prompts.on_dialog = [&](QDialog& dialog) { child<QPushButton>(dialog, "pb_ok").click(); };
    const QString video = test_videos::make_grey_video(folder, "grey.avi", "mpeg4");
    for (const Mode mode : {Mode::disabled, Mode::replay, Mode::grabber}) {
        SCOPED_TRACE(int(mode));
        // The grabber is given the last device, not the first, so with several devices a dialog
        // that fell back to its first entry would report a change here.
        simrec.apply_settings({.active = true,
                               .video_mode = mode,
                               .video_file = mode == Mode::replay ? video : QString(),
                               .capture_device = mode == Mode::grabber ? ZelVideoEngine::captureDevices().back() : ""});
        EXPECT_FALSE(ZelDialogSimRecSettings::configure(simrec, nullptr));
    }
    prompts.on_dialog = [&](QDialog& dialog) {
        // The stored device is no longer in the list, so the first entry is picked explicitly.
        // That counts as a change: configure() returns true and the new device replaces the old
        // name.
        child<QComboBox>(dialog, "combo_capture").setCurrentIndex(0);
        child<QPushButton>(dialog, "pb_ok").click();
    };
    simrec.apply_settings({.active = true, .video_mode = Mode::grabber, .capture_device = "Camera that has gone"});
    EXPECT_TRUE(ZelDialogSimRecSettings::configure(simrec, nullptr));
    EXPECT_EQ(simrec.settings().capture_device, ZelVideoEngine::captureDevices().front());
    qunsetenv(video_test_source_variable);
}

} // namespace
