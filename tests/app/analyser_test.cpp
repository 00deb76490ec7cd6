/*
 * Runs the whole program window on small configurations and checks what it shows, logs, saves and
 * sends. Several tests load a text, save it, load the saved file again and expect the second save
 * to equal the first. The others drive menus, dialogs, scripts and keys, and read the result from
 * the widgets or the bus. Window, folder, logged messages and prepared dialog answers all come
 * from the fixture.
 */
#include "analyser_window_test.h"
#include "app/style.h"
#include "core/data_window/window_placement.h"
#include "core/main_window/message_window.h"
#include "core/main_window/workspace.h"
#include "core/main_window/workspace_stack.h"
#include "core/packets/packet_display.h"
#include "core/packets/packet_trace.h"
#include "core/packets/rt_log.h"
#include "support/can_rig.h"
#include "support/environment.h"
#include "support/example.h"
#include "support/gui.h"
#include "support/main_window_test.h"
#include "windows/action_table/action_table.h"
#include "windows/send/send_row.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using test_support::wait_until;
using testing::HasSubstr;
using testing::Not;

namespace {

/// The main window with everything that the program registers.
class Analyser : public AnalyserWindowTest {
protected:
    // Hides the base's function of the same name, so it has to call it. QApplication takes
    // ownership of the style.
    static void SetUpTestSuite()
    {
        QApplication::setStyle(new ZelStyle);
        AnalyserWindowTest::SetUpTestSuite();
    }

    // Queued events are handled first, so that pending moves and resizes are in the written text.
    // A failed save is reported, but the file is read all the same.
    QByteArray save()
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(main.save_configuration());
        return directory.read("test.zel");
    }
};

TEST_F(Analyser, WithoutAFileItStartsUnmodifiedWithOneCanInterface)
{
    main.setup({.configuration_file = directory.filePath("missing.zel")});
    EXPECT_TRUE(messages.logged("missing.zel\" ...can not find it - using built-in defaults."));
    ASSERT_EQ(ZelSignalIf::interfaces().size(), 1u);
    EXPECT_EQ(ZelSignalIf::interfaces()[0]->name(), "CAN1");
    EXPECT_FALSE(modified());
}

TEST_F(Analyser, AtItsDefaultSizeTheMainWindowShowsEveryToolButton)
{
    // Qt's font on a desktop that sets none; the offscreen platform takes a larger one.
    main.setFont(QFont("Sans Serif", 9));
    main.setup({.configuration_file = directory.filePath("missing.zel")});
    ASSERT_TRUE(wait_until([&] { return main.size() == QSize(750, 550); }));
    QCoreApplication::processEvents();
    const auto& bar = test_support::child<QToolBar>(main, "main_tool_bar");
    for (QAction* action : bar.actions()) {
        if (!action->isSeparator()) {
            // QToolBar hides the buttons that do not fit and puts them behind its extension
            // button, so a bar that is too narrow fails here.
            EXPECT_TRUE(bar.widgetForAction(action)->isVisible()) << action->iconText().toStdString();
        }
    }
}

TEST_F(Analyser, ASavedConfigurationLoadsAndSavesToTheSameAsciiText)
{
    const test_support::CommaLocale locale;
    load(QByteArray(R"([defaults]
geometry=( 30 30 700 500 )
main_window_settings="Toolbar,=0a=0a[Message Window,0,1,-1,100,1]"
triggers=( {triggers}( ( {name}"Armed" {comment}"ready" ) ) )
workspaces=( ( {name}"Main" {id}0 ) ( {name}"Four" {id}4 ) ( {name}"Seven" {id}7 ) )
active_workspace=4
[System]
active=true
[CAN]
active=true
[Unheard]
key=1.5
[PacketTrace]
index=1
geometry=( 10 20 500 150 )
title_utf8="Gr=c3=b6=c3=9fe =e6=b8=a9=e5=ba=a6"
workspace_id=7
[PacketTrace]
index=2
geometry=( 100 120 520 200 )
detached=true
)")
             .replace("\n", "\r\n"));
    const QByteArray first = save();
    main.reopen_config(0);

    EXPECT_EQ(save().toStdString(), first.toStdString());
    // The high bit is set in every byte of a non-ASCII UTF-8 character, so the title has to be
    // saved escaped: ö as =c3=b6.
    EXPECT_TRUE(std::ranges::none_of(first, [](char byte) { return byte & 0x80; }));
    EXPECT_THAT(first.toStdString(), AllOf(HasSubstr("Armed"), HasSubstr("[CAN]"), Not(HasSubstr("Unheard"))));
    ASSERT_EQ(ZelDataWindow::windows().size(), 2u);
    EXPECT_EQ(ZelDataWindow::windows()[0]->caption(), "Größe 温度");
    EXPECT_EQ(ZelDataWindow::windows()[0]->workspace_id(), 7);
    EXPECT_TRUE(ZelDataWindow::windows()[1]->is_detached());
    EXPECT_EQ(main.current_workspace_id(), 4);
    main.create_new_workspace();
    // The new id is one above the highest, 7 + 1, and neither the count of three nor the free id
    // 1.
    EXPECT_EQ(main.current_workspace_id(), 8);
}

TEST_F(Analyser, AFlexRaySectionKeepsEveryKey)
{
    load(R"([FlexRay]
active=true
name="Chassis"
wakeup=true
coldstart=false
monitoring=true
use_chi=false
use_cluster_fibex=true
use_controller_fibex=false
channel="FlexCard #2"
script_file=""
chi_file="card.chi"
fibex_cluster_name_utf8="P::Chassis"
fibex_controller_name_utf8="P::Gateway::Cc"
filter_std=( {code}256 {mask}2046 {block_all}true )
properties_cluster=( {MINISLOT}9 {BIT}0.125 )
properties_controller=( {SINGLE_SLOT_ENABLED}true )
)");
    EXPECT_FALSE(messages.logged("Section 'FlexRay'"));
    const QByteArray first = save();
    main.reopen_config(0);
    EXPECT_EQ(save().toStdString(), first.toStdString());
    // chi_file is read under its plain name and written as chi_file_utf8, so the list has the
    // saved form of the key.
    for (const char* kept : {"wakeup=true", "monitoring=true", "use_cluster_fibex=true", "channel=\"FlexCard #2\"",
                             "chi_file_utf8=\"card.chi\"", "fibex_cluster_name_utf8=\"P::Chassis\"", "{MINISLOT}9",
                             "{BIT}0.125", "{SINGLE_SLOT_ENABLED}true", "{block_all}true"})
        EXPECT_THAT(first.toStdString(), HasSubstr(kept));
}

TEST_F(Analyser, TheStandardLayoutSurvivesSavingAndLoading)
{
    load("[defaults]\nworkspace_width=1000\nworkspace_height=600\n");
    ASSERT_TRUE(wait_until([&] { return main.workspaces().current().size() == QSize(1000, 600); }));
    for (int i = 0; i < 3; ++i)
        menu_entry({"Window", "Create Window", "PacketTrace"}).trigger();
    ZelDataWindow::windows()[1]->placement().frame()->showMaximized();
    menu_entry({"Window", "Standard Layout"}).trigger();
    save();

    // Round 0 sees the layout as made, rounds 1 and 2 see it after one and two loads. The windows
    // share the right half of the 1000 by 600 workspace, each 600 / 3 = 200 high, so window 2 is
    // at (500, 200).
    for (int loads = 0; loads <= 2; ++loads) {
        ASSERT_EQ(ZelDataWindow::windows().size(), 3u);
        for (int index = 1; index <= 3; ++index) {
            const ZelDataWindow* window = ZelDataWindow::find_window("PacketTrace", index);
            ASSERT_TRUE(window);
            EXPECT_EQ(window->placement().frame()->geometry(), QRect(500, 200 * (index - 1), 500, 200)) << loads;
        }
        main.reopen_config(0);
        QCoreApplication::processEvents();
    }
}

TEST_F(Analyser, TheMessageWindowKeepsTheNewestLinesOfAllInterfaces)
{
    // Each tick prints 100 lines and sets the timer again until count is 30000, so one interface
    // takes 300 ticks.
    directory.write("print.sig", R"(
        variables { msTimer tick; int count = 0; }
        on start { setTimer(tick, 1); }
        on timer tick {
            int i;
            for (i = 0; i < 100; i++) printf("line %d\n", ++count);
            if (count < 30000) setTimer(tick, 1);
        }
    )");
    // Two interfaces run the script, and their 60000 lines are more than the 50000 that the
    // display keeps.
    load("[defaults]\n" + QByteArray("[System]\nactive=true\nscript_file=\"print.sig\"\n").repeated(2));
    ZelPacketDisplay& display = main.message_window().log().display();
    main.start();
    ASSERT_TRUE(wait_until([&] { return messages.logged("1: line 30000") && messages.logged("2: line 30000"); }));
    main.stop();
    // The first text has no line end, so the warning goes on in the same line and turns the whole
    // of it red.
    main.log_message_info("the ");
    main.log_message_warning("end\n");
    display.update_from_store();

    display.copy_all_messages_to_clipboard();
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 50000);
    // The first column is the line number. It has to rise by one from first_line(), so that no
    // line is lost or out of order; ASSERT stops at the first gap.
    for (int i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].section('\t', 0, 0).toInt(), display.lines().first_line() + i);
    EXPECT_THAT(lines.last().toStdString(), HasSubstr("\tthe end"));
    EXPECT_TRUE(display.lines().packet(display.lines().total_lines()).flags() & ZelRtLog::red_line);
}

TEST_F(Analyser, LoadingStartingAndStoppingTheExampleLeavesNothingBehind)
{
    const QByteArray example = test_support::copy_example(directory);
    const auto resources_after = [&](int rounds) {
        for (int round = 0; round < rounds; ++round) {
            load(example);
            main.start();
            EXPECT_TRUE(main.is_running());
            QCoreApplication::processEvents();
            main.stop();
            // processEvents leaves objects passed to deleteLater alive at this loop level, so they
            // are deleted here before anything is counted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return std::tuple(QDir("/proc/self/fd").count(), QApplication::allWidgets().size(),
                          main.findChildren<QObject*>().size());
    };
    // Two rounds come first, so that what is made once and kept is in the reference. A leak of one
    // object in each round would then show as 200 more.
    const auto at_first = resources_after(2);
    EXPECT_EQ(resources_after(200), at_first);
}

TEST_F(Analyser, OffersTheInterfaceTypesInOrder)
{
    QStringList names;
    for (const ZelSignalIfType& type : ZelSignalIfRegistry::global().types()) {
        names.append(type.name);
        EXPECT_TRUE(type.settings_dialog) << qPrintable(type.name);
    }
    // One joined text checks the names, their number and their order together.
    EXPECT_EQ(names.join(' '),
              "Serial RawSerial CAN CAN-RX LIN System Udp GIO PSC-ETH MSXE3011 Usb OPCCLIENT LABJACK-U3 FlexRay SimRec "
              "DLL Diag");
}

TEST_F(Analyser, AnInterfaceTakesItsDatabaseFromAGlobalDescriptionFile)
{
    const QByteArray network =
        test_support::read_file(QDir::cleanPath(ZEL_TEST_DATA_DIR + "/../../ecudesc/fibex/data/vehicle.fibex"));
    // Each click on pb_select takes the next file. The cut one comes first, so the whole one has
    // to load after a failure.
    prompts.files = {{directory.write("cut.xml", network.left(100))}, {directory.write("vehicle.FBX", network)}};
    load("[defaults]\n[CAN]\nactive=true\n");
    prompts.on_dialog = [](QDialog& dialog) {
        for (int file = 0; file < 2; ++file)
            test_support::child<QPushButton>(dialog, "pb_select").click();
        test_support::screenshot(dialog, "global_description_files");
        dialog.accept();
    };
    menu_entry({"Settings", "Global Description Files"}).trigger();
    EXPECT_TRUE(modified());
    EXPECT_TRUE(messages.logged("cut.xml:"));

    prompts.menu_choices = {"A"};
    prompts.on_dialog = [](QDialog& dialog) {
        test_support::child<QPushButton>(dialog, "pb_popup_candb").click();
        dialog.accept();
    };
    ZelSignalIf::find_by_name("CAN1")->configure();
    // The saved database names P::A instead of a file, so reopening has to find it through the
    // global description files.
    EXPECT_THAT(save().toStdString(), HasSubstr("fibex://P::A"));
    main.reopen_config(0);
    EXPECT_EQ(ZelSignalIf::find_by_name("CAN1")->message_names(), QStringList{"Engine"});

    prompts.on_dialog = [](QDialog& dialog) { dialog.accept(); };
    menu_entry({"Settings", "Global Description Files"}).trigger();
    EXPECT_FALSE(modified());
}

// Level is a 32-bit float in bytes 0 to 3, by the SIG_VALTYPE_ line, and Speed is the one byte
// after it.
constexpr char plant_database[] = R"(VERSION ""
BS_:
BU_: ECU
BO_ 256 Plant: 5 ECU
 SG_ Level : 0|32@1- (1,0) [0|10] "V" ECU
 SG_ Speed : 32|8@1+ (1,0) [0|255] "km/h" ECU
SIG_VALTYPE_ 256 Level : 1;
)";

// The [CAN] section loads net.dbc, which a test has to write first; the seven sections after it
// make one window each. The last data byte, 77, belongs to Speed.
constexpr char all_data_windows[] = R"zel([defaults]
[CAN]
active=true
channel="Virtual #1 (Channel 1)"
candb_file="net.dbc"
[Statistics]
col_index_name=2
col_index_busstatus=3
col_index_busload=1
col_index_rate=0
[CanSend]
col_visible_count=false
signal_table_visible=true
messages=( ( {id}"Plant" {dlc}5 {data}"00 00 00 00 77" {canif}"CAN1" {comment_utf8}"=d0=a2=d0=b5=d1=81=d1=82" ) )
[CanReplay]
col_visible_timing=false
messages=( ( {filename}"drive.asc" {canif}"CAN1" ) )
[Trace]
sif="CAN1"
col_index_data=1
col_index_id=4
col_visible_ascii=false
[Scope]
signals=( ( {sif}"CAN1" {name}"net.Plant.Level" {active}false ) )
[Tune]
signals=( ( {sif}"CAN1" {name}"net.Plant.Speed" {base}16 ) ( {sif}"CAN1" {name}"net.Plant.Level" ) )
[panel]
)zel";

TEST_F(Analyser, AllDataWindowsLoadAndSaveToTheSameText)
{
    directory.write("net.dbc", plant_database);
    load(all_data_windows);
    EXPECT_EQ(ZelDataWindow::windows().size(), 7u);
    const std::string first = save().toStdString();
    for (const char* text : {"col_index_name=2", "col_visible_count=false", "col_index_data=1", "=d0=a2", "{base}16"})
        EXPECT_THAT(first, HasSubstr(text));

    main.load_configuration(directory.filePath("test.zel"));
    EXPECT_FALSE(modified());
    EXPECT_EQ(save().toStdString(), first);
}

TEST_F(Analyser, ATunedValueGoesIntoTheDefaultSendRow)
{
    directory.write("net.dbc", plant_database);
    load(all_data_windows);
    const ZelDataWindow& tune = *ZelDataWindow::find_window("Tune", 0);
    auto& field = test_support::child<QLineEdit>(tune);
    const auto& table = test_support::child<ZelActionTable>(*ZelDataWindow::find_window("CanSend", 0));
    test_support::FrameRecorder bus;
    ZelCanIf::find_can_interface("CAN1")->add_receiver(&bus);
    main.start();

    // Up and then Down end on the second row, Level, which the expected bytes below depend on.
    QTest::keyClick(&field, Qt::Key_Up);
    QTest::keyClick(&field, Qt::Key_Down);
    field.selectAll();
    QTest::keyClicks(&field, "2.5\r");
    // 2.5 as a float is 40200000h, stored low byte first as 00 00 20 40. Speed's 77 in the fifth
    // byte has to stay.
    EXPECT_TRUE(wait_until([&] { return table.item(0, SendRow::data_column)->text() == "00 00 20 40 77"; }));
    table.button(0).click();
    EXPECT_THAT(bus.texts(1), testing::ElementsAre("100h 00 00 20 40 77"));
    main.stop();
    // The recorder is a local object, so the interface has to let go of it before the test
    // returns.
    ZelCanIf::find_can_interface("CAN1")->remove_receiver(&bus);
}

} // namespace
