/*
 * Drives the whole trace window in a rig with two CAN interfaces, through its configuration,
 * buttons, keys and context menu. Frames come in two ways: feed puts them straight into the store
 * and updates the window itself, while send passes them over the bus during a measurement. Results
 * are read from cell texts, row numbers, the clipboard, log files and the host's log. Each test
 * calls open before it touches the window, since the fixture starts without one.
 */
#include "logging/frames/log_facilities.h"
#include "logging/frames/log_facility.h"
#include "support/can_window_rig.h"
#include "support/fake_prompts.h"
#include "support/gui.h"
#include "support/programs.h"
#include "windows/trace/message_view.h"
#include "windows/trace/trace.h"
#include "windows/trace/trace_header.h"
#include "windows/trace/trace_message_store.h"

#include <QClipboard>
#include <QDockWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace test_support;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// A DBC file marks an extended identifier with bit 31: 2566844672 is 0x98fef100, so the message is
// 18fef100 extended. Page is the multiplexer: Speed is present if it is 1 and Slope if it is 2,
// while Torque is independent of it. Slope and Torque are signed and big-endian.
constexpr char database[] = R"(VERSION ""
BS_:
BU_: ECU
BO_ 2566844672 Cruise: 8 ECU
 SG_ Page M : 0|8@1+ (1,0) [0|0] "" ECU
 SG_ Speed m1 : 8|16@1+ (0.00390625,0) [0|250] "km/h" ECU
 SG_ Slope m2 : 15|12@0- (0.1,-5) [0|0] "%" ECU
 SG_ Torque : 39|16@0- (0.5,100) [0|0] "Nm" ECU
)";

class Trace : public testing::Test {
protected:
    // Log formats and the window type have to be registered before open loads a configuration that
    // names them.
    Trace()
    {
        register_log_facilities();
        register_trace_window();
    }

    /// Frames are also fed without a measurement, which would make the room for them.
    void open(const std::string& keys = {})
    {
        // The keys join a [Trace] section, so they must be whole lines. view, button and the
        // helpers built on them use this pointer, which is null until here.
        window = &rig.load<ZelTrace>("[Trace]\n" + keys);
        view().store().prepare_for_measurement();
    }
    ZelMessageView& view() const { return window->view(); }
    QToolButton& button(const char* name) const { return child<QToolButton>(*window, name); }

    /// At 20,000 frames a second, with an update every 250 ms as the window's timer gives it, and one at the end.
    void feed(const std::vector<CanFrame>& frames)
    {
        for (std::size_t index = 1; index <= frames.size(); ++index) {
            view().store().put(frames[index - 1]);
            if (index % 5000 == 0)
                window->update_signals();
        }
        window->update_signals();
    }

    /// Sends from the other end of the bus, and waits until the window has been handed the frame.
    void send(const CanFrame& frame)
    {
        // The recorder joins the receivers after the window, so once it holds the frame the window
        // has been served. It is a local object and must be removed before it goes out of scope.
        FrameRecorder behind_the_window;
        can1.add_receiver(&behind_the_window);
        can2.send_message(frame);
        EXPECT_EQ(behind_the_window.frames(1).size(), 1u);
        can1.remove_receiver(&behind_the_window);
    }

    void choose(const QString& entry)
    {
        // The answer is laid down first, because the menu asks for it while the signal is being
        // emitted.
        prompts.menu_choices = {entry};
        emit view().show_context_menu({});
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(window, key, modifiers); }

    std::vector<uint32_t> ids() const
    {
        // Both ends are inclusive. With no rows, last lies below first and the result is empty.
        std::vector<uint32_t> found;
        for (int64_t number = view().rows().first(); number <= view().rows().last(); ++number)
            found.push_back(view().rows().at(number).frame.id);
        return found;
    }

    std::string logger_keys(const QString& file, const char* more = "") const
    {
        // The facility is looked up by extension, so register_log_facilities must have run. The
        // text in more goes inside the logger's parentheses.
        return QString("logger=( {facility}\"%1\" {active}true {filename}\"%2\" %3 )\n")
            .arg(LogFacility::find_by_extension("txt")->name, rig.folder.filePath(file), more)
            .toStdString();
    }

    FakePrompts prompts;
    CanWindowRig rig;
    // The interfaces live in rig, which therefore stands above them. can1 is the one with the
    // database.
    ZelCanIf& can1 = rig.add_can(database);
    ZelCanIf& can2 = rig.add_can();
    ZelTrace* window = nullptr;
};

TEST_F(Trace, DecodesAsCanmatrixDoes)
{
    open("fmt_id_hex = true\ncol_visible_signals = true\ncol_width_signals = 700\nsignal_table_visible = true\n");
    // Byte 0 selects page 2. Slope is the 12 bits e17, which is -489, and -489 x 0.1 - 5 = -53.9.
    // Torque is fe0b, which is -501, and -501 x 0.5 + 100 = -150.5.
    CanFrame frame = can_frame(0x18fef100, {2, 0xe1, 0x7f, 0, 0xfe, 0x0b, 0, 0}, CANMSG_FLAG_EXT_ID);
    // Feeds four frames at 0, 100, 200 and 300 ms, enough for a cycle time of 100000 µs.
    for (; frame.timestamp < 400; frame.timestamp += 100)
        feed({frame});
    EXPECT_EQ(view().cell_text(1, trace_column::identifier), " 18fef100 X       ");
    EXPECT_EQ(view().cell_text(1, trace_column::rate), "   100000µs");
    // The message has four signals, but page 2 leaves Speed without a value, and three rows are
    // expected.
    EXPECT_EQ(child<QTableWidget>(*window).rowCount(), 3);

    // canmatrix decodes the same database file and bytes as an independent reference. A signal
    // that it does not return is printed as "---", the mark that the window uses.
    const QStringList expected = QString(run_python(R"(
import sys, canmatrix.formats
frame = canmatrix.formats.loadp_flat(sys.argv[1]).frames[0]
values = frame.decode(bytes.fromhex(sys.argv[2]))
for s in frame.signals:
    value = '%g' % values[s.name].phys_value if s.name in values else '---'
    print(s.name + ('[%s]' % s.unit if s.unit else '') + '=' + value)
)",
                                                    {can1.database_files().first(), frame.data_text().c_str()}))
                                     .split('\n', Qt::SkipEmptyParts);
    // Makes sure that the reference does contain a signal from the other page. value() gives an
    // empty string if the script printed too little, so this fails instead of reading past the
    // list.
    ASSERT_EQ(expected.value(1), "Speed[km/h]=---");
    EXPECT_EQ(view().cell_text(1, trace_column::signal_values), ' ' + expected.join(", "));

    choose("CAN Database Mode");
    choose("Copy All Messages to Clipboard");
    EXPECT_EQ(view().cell_text(1, trace_column::identifier), "Cruise    X       ");
    for (const QString& pair : expected) {
        // The name with its unit is padded to 15 characters: "Speed[km/h]" gets four spaces before
        // " = ---". The line breaks around it in the check demand a whole line.
        const QString line =
            QString(50, ' ') + pair.section('=', 0, 0).leftJustified(15) + " = " + pair.section('=', 1);
        EXPECT_THAT(QApplication::clipboard()->text().toStdString(), HasSubstr('\n' + line.toStdString() + '\n'));
    }

    // At the identifier's 18 characters the next signal no longer fits: " Page=2, Speed[km/h]=---"
    // would take 24. Signals are dropped whole, with an ellipsis in their place.
    view().header().resizeSection(trace_column::signal_values, view().header().sectionSize(trace_column::identifier));
    EXPECT_EQ(view().cell_text(1, trace_column::signal_values), " Page=2, ...");
}

TEST_F(Trace, SelectsSearchesAndShowsOnlyTheSelection)
{
    open("mode_scroll_mode = true\n");
    feed({can_frame(1, {0xab}), can_frame(2, {'H', 'i'}), can_frame(3), can_frame(4, {0xab})});

    child<QLineEdit>(*window).setText("AB");
    // The third click finds nothing after row 4, and the cursor stays there.
    for (const int64_t hit : {1, 4, 4}) {
        button("list_search_down").click();
        EXPECT_EQ(view().cursor_pos(), hit);
    }
    // "hi" is no hex number, so row 2 is found by its characters, whatever their case.
    child<QLineEdit>(*window).setText("hi");
    button("list_search_up").click();
    EXPECT_EQ(view().cursor_pos(), 2);

    // These steps leave rows 2 and 4 selected. The click at the bottom edge, below the four rows,
    // adds nothing, and the one with Ctrl moves the cursor to row 1 without selecting it.
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_PageDown);
    press(Qt::Key_Space);
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, {5, view().viewport()->height() - 1});
    QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::ControlModifier, {5, 1});
    EXPECT_EQ(view().cursor_pos(), 1);
    choose("Show Only Selected Messages");
    EXPECT_THAT(ids(), ElementsAre(2, 4));
    EXPECT_FALSE(button("trace_scroll_mode").isEnabled());

    // The same entry switches the display filter off again, and the selection survives it. Without
    // a selection there is nothing to show, so the button is disabled.
    choose("Show Only Selected Messages");
    EXPECT_EQ(view().rows().selected_count(), 2);
    choose("Clear Selection");
    EXPECT_FALSE(button("list_display_filter").isEnabled());
}

TEST_F(Trace, FollowsTheNewestRowAndReachesBothEnds)
{
    open("mode_scroll_mode = true\n");
    const QScrollBar& bar = *view().verticalScrollBar();
    // The counts add up to 200'001, one more than the list keeps. The bar is checked with few
    // rows, with more, and after the oldest row has dropped out, so Home leads to row 2.
    for (const int count : {3, 100, 199'898}) {
        feed(std::vector(count, can_frame(1)));
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.value(), bar.maximum());
    }
    press(Qt::Key_Home);
    EXPECT_EQ(view().cursor_pos(), 2);
    EXPECT_EQ(bar.value(), 0);
    press(Qt::Key_End);
    EXPECT_EQ(view().cursor_pos(), 200'001);
    EXPECT_EQ(bar.value(), bar.maximum());
}

TEST_F(Trace, PausesReportsCycleTimesAndFiltersOutWhatWasSelected)
{
    open("mode_timing_analysis = true\n");
    ASSERT_TRUE(rig.start());
    send(can_frame(1));
    window->update_signals();
    press(Qt::Key_Home);
    press(Qt::Key_Space);
    // The key selects nothing in this table while the measurement runs; after the stop below, the
    // same key does.
    EXPECT_EQ(view().rows().selected_count(), 0);

    choose("Pause");
    send(can_frame(777));
    window->update_signals();
    // Updates during the pause must leave the shown rows alone. The stop then brings in all that
    // waited: 1 + 1 + 100'000 frames.
    feed(std::vector(100'000, can_frame(777)));
    EXPECT_THAT(ids(), ElementsAre(1));
    rig.stop();
    EXPECT_THAT(ids(), ElementsAre(1, 777));
    EXPECT_EQ(view().rows().last_frame(), 100'002) << "the queue grows during a pause";
    EXPECT_EQ(view().cell_text(2, trace_column::channel), can1.display_name());
    // A single frame has no interval, so its line in the report is empty after the identifier.
    EXPECT_TRUE(rig.host.logged("ID=  1: \n"));

    press(Qt::Key_Space);
    choose("Filter out Selected Id's");
    const int changes = rig.configuration_changes;
    // The identifier is blocked already, so repeating the command must not mark the configuration
    // as changed.
    choose("Filter out Selected Id's");
    EXPECT_EQ(rig.configuration_changes, changes);

    ASSERT_TRUE(rig.start());
    send(can_frame(1));
    send(can_frame(2));
    rig.stop();
    EXPECT_THAT(ids(), ElementsAre(2));
}

TEST_F(Trace, AWindowWithoutUpdateTimerStillKeepsRoomForTheFrames)
{
    open("update_rate = 0\n");
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(child<QTimer>(*window, "update_timer").isActive());
    // Ten seconds at 20,000 frames a second, with a tick of the room timer every 250 ms; only the stop updates.
    auto* room = window->findChild<QTimer*>("room_timer");
    for (int frame = 1; frame <= 200'000; ++frame) {
        view().store().put(can_frame(5));
        if (frame % 5000 == 0 && room && room->isActive())
            QMetaObject::invokeMethod(room, "timeout");
    }
    rig.stop();
    EXPECT_EQ(view().store().lost_count(), 0u);
    EXPECT_EQ(view().rows().last_frame(), 200'000);
}

TEST_F(Trace, TheIndicatorInterruptsLoggingAndALimitEndsIt)
{
    // The limit is two logged messages. a1 and a3 use it up, a2 falls into the interruption and
    // does not count towards it, and a4 comes too late.
    open(logger_keys("run.txt", "{size_mode}1 {max_messages}2"));
    QToolButton& indicator = button("trace_log_idle");
    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(rig.host.logged("is logging CAN messages to file"));

    send(can_frame(1, {0xa1, 0xa1}));
    indicator.click();
    send(can_frame(1, {0xa2, 0xa2}));
    window->update_signals();
    EXPECT_TRUE(indicator.isChecked());
    indicator.click();
    send(can_frame(1, {0xa3, 0xa3}));
    send(can_frame(1, {0xa4, 0xa4}));

    // The end of logging has to reach the indicator even while the display is paused.
    choose("Pause");
    window->update_signals();
    EXPECT_FALSE(indicator.isEnabled());
    rig.stop();
    EXPECT_EQ(rig.host.log().count("max number of messages reached"), 1);
    // Lower case makes the check independent of how the log writes hex digits. The doubled bytes
    // keep a lone a1 elsewhere in the file from matching.
    const QByteArray log = rig.folder.read("run.txt").toLower();
    EXPECT_TRUE(log.contains("a1 a1") && log.contains("a3 a3")) << log.toStdString();
    EXPECT_FALSE(log.contains("a2 a2") || log.contains("a4 a4")) << log.toStdString();
}

TEST_F(Trace, WorksOnWhenTheLogCannotBeOpened)
{
    // The path leads through a folder that the test does not create. The start must succeed all
    // the same, and the frame must still be shown.
    open(logger_keys("missing/run.txt"));
    ASSERT_TRUE(rig.start());
    send(can_frame(1));
    rig.stop();
    EXPECT_TRUE(rig.host.logged("Unable to open log file"));
    EXPECT_THAT(ids(), ElementsAre(1));
}

TEST_F(Trace, SaysWhenItsLogFormatIsUnknown)
{
    open("logger=( {facility}\"Tape\" {active}true {filename}\"run.tape\" )\n");
    // Reported on loading, before any measurement starts.
    EXPECT_TRUE(rig.host.logged("Log-file type 'Tape' is unknown"));
}

TEST_F(Trace, FollowsInterfacesAndTheirDatabases)
{
    // The configured name belongs to an interface that is not a CAN interface, so the window ends
    // up with none until one is chosen.
    const auto& other = rig.add_interface(rig.host);
    open("sif = \"" + other.name().toStdString() + "\"\n");
    EXPECT_EQ(view().interface(), nullptr);

    choose(can1.display_name());
    button("signal_table").click();
    feed({can_frame(0x18fef100, {1}, CANMSG_FLAG_EXT_ID)});
    const auto& table = child<QTableWidget>(*window);
    EXPECT_EQ(table.rowCount(), 3);
    rig.folder.write("CAN1/net.dbc", QByteArray(database).replace("Page", "Branch"));
    can1.reload_files();
    // Reloading keeps the table filled without a new frame. This has to be an ASSERT, since
    // item(0, 0) is null in an empty table.
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.item(0, 0)->text(), "Branch");

    child<QDockWidget>(*window).close();
    EXPECT_FALSE(button("signal_table").isChecked());

    // can2 still exists, but the window does not fall back on it and clears its rows. An interface
    // added later is taken at once. The reference can1 must not be used from here on.
    rig.remove_interface(can1);
    EXPECT_EQ(view().interface(), nullptr);
    EXPECT_EQ(child<QComboBox>(*window).count(), 2);
    EXPECT_TRUE(ids().empty());
    EXPECT_FALSE(button("trace_database_mode").isEnabled());
    const ZelCanIf& added = rig.add_can();
    EXPECT_EQ(view().interface(), &added);
}

TEST_F(Trace, KeepsItsLayoutInTheConfiguration)
{
    CanSettings settings = can1.settings();
    settings.protocol = "J1939";
    can1.apply_configuration(true, settings, can1.database_files(), {});
    // The negative width and the index of 99 must not cost the header any column.
    open(logger_keys("run.txt") + "extra_col_visible_0 = true\ncol_width_id = -4\ncol_index_id = 99\n");

    TraceHeader& header = view().header();
    ASSERT_EQ(header.count(), trace_column::first_extra + can1.message_protocol()->column_count());
    // Positions are visual. The extra column first goes to place 1; moving the first column to
    // place 4 then shifts it to place 0, where it is expected after reopening.
    header.moveSection(trace_column::first_extra, 1);
    header.moveSection(0, 4);
    header.resizeSection(trace_column::ascii, 123);
    // Toggles the entries. ASCII is hidden by this, with its width of 123 already set, so the
    // saved text must carry the width of a hidden column.
    for (const char* entry : {"ASCII", "Signals", "Delta t", "Scroll Mode", "CAN Database Mode"})
        choose(entry);
    emit header.sectionClicked(trace_column::time);
    emit header.sectionClicked(trace_column::data);
    button("signal_table").click();
    view().ext_ids().add_range(5, 9);
    rig.select_workspace(1);

    const std::string saved = WindowRig::save(*window);
    // Saving the reopened window must give the same text. The variable header belongs to the
    // former window, so the header is fetched anew from here on.
    window = &rig.reopen(*window);
    EXPECT_EQ(WindowRig::save(*window), saved);
    EXPECT_FALSE(child<QDockWidget>(*window).isHidden());
    EXPECT_EQ(view().header().logicalIndex(0), trace_column::first_extra);
    EXPECT_EQ(view().header().label(trace_column::time), "Time [s.ms.usec]");
    choose("ASCII");
    EXPECT_EQ(view().header().sectionSize(trace_column::ascii), 123);

    // Without a protocol its columns go, and the others keep their widths.
    settings.protocol.clear();
    can1.apply_configuration(true, settings, can1.database_files(), {});
    EXPECT_EQ(view().header().count(), trace_column::first_extra);
    EXPECT_EQ(view().header().column_width(trace_column::ascii), 123);
}

} // namespace
