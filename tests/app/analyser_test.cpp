#include "app/registrations.h"
#include "app/style.h"
#include "core/data_window/window_placement.h"
#include "core/main_window/message_window.h"
#include "core/main_window/workspace.h"
#include "core/main_window/workspace_stack.h"
#include "core/packets/packet_display.h"
#include "core/packets/packet_trace.h"
#include "core/packets/rt_log.h"
#include "support/environment.h"
#include "support/gui.h"
#include "support/main_window_test.h"

#include <QClipboard>
#include <QMdiSubWindow>

using test_support::wait_until;
using testing::HasSubstr;
using testing::Not;

namespace {

/// The main window with everything that the program registers.
class Analyser : public test_support::MainWindowTest {
protected:
    static void SetUpTestSuite()
    {
        QApplication::setStyle(new ZelStyle);
        register_everything();
        ZelSignalIfRegistry::global().call_global_init();
    }

    static void TearDownTestSuite() { ZelSignalIfRegistry::global().call_global_exit(); }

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
    EXPECT_TRUE(std::ranges::none_of(first, [](char byte) { return byte & 0x80; }));
    EXPECT_THAT(first.toStdString(), AllOf(HasSubstr("Armed"), HasSubstr("[CAN]"), Not(HasSubstr("Unheard"))));
    ASSERT_EQ(ZelDataWindow::windows().size(), 2u);
    EXPECT_EQ(ZelDataWindow::windows()[0]->caption(), "Größe 温度");
    EXPECT_EQ(ZelDataWindow::windows()[0]->workspace_id(), 7);
    EXPECT_TRUE(ZelDataWindow::windows()[1]->is_detached());
    EXPECT_EQ(main.current_workspace_id(), 4);
    main.create_new_workspace();
    EXPECT_EQ(main.current_workspace_id(), 8);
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
    directory.write("print.sig", R"(
        variables { msTimer tick; int count = 0; }
        on start { setTimer(tick, 1); }
        on timer tick {
            int i;
            for (i = 0; i < 100; i++) printf("line %d\n", ++count);
            if (count < 30000) setTimer(tick, 1);
        }
    )");
    load("[defaults]\n" + QByteArray("[System]\nactive=true\nscript_file=\"print.sig\"\n").repeated(2));
    ZelPacketDisplay& display = main.message_window().log().display();
    main.start();
    ASSERT_TRUE(wait_until([&] { return messages.logged("1: line 30000") && messages.logged("2: line 30000"); }));
    main.stop();
    main.log_message_info("the ");
    main.log_message_warning("end\n");
    display.update_from_store();

    display.copy_all_messages_to_clipboard();
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 50000);
    for (int i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].section('\t', 0, 0).toInt(), display.lines().first_line() + i);
    EXPECT_THAT(lines.last().toStdString(), HasSubstr("\tthe end"));
    EXPECT_TRUE(display.lines().packet(display.lines().total_lines()).flags() & ZelRtLog::red_line);
}

TEST_F(Analyser, OffersTheInterfaceTypesInOrder)
{
    QStringList names;
    for (const ZelSignalIfType& type : ZelSignalIfRegistry::global().types()) {
        names.append(type.name);
        EXPECT_TRUE(type.settings_dialog) << qPrintable(type.name);
    }
    EXPECT_EQ(names.join(' '), "Serial RawSerial CAN CAN-RX LIN System");
}

TEST_F(Analyser, AnInterfaceTakesItsDatabaseFromAGlobalDescriptionFile)
{
    const QByteArray network =
        test_support::read_file(QDir::cleanPath(ZEL_TEST_DATA_DIR + "/../../ecudesc/fibex/data/vehicle.fibex"));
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
    EXPECT_THAT(save().toStdString(), HasSubstr("fibex://P::A"));
    main.reopen_config(0);
    EXPECT_EQ(ZelSignalIf::find_by_name("CAN1")->message_names(), QStringList{"Engine"});

    prompts.on_dialog = [](QDialog& dialog) { dialog.accept(); };
    menu_entry({"Settings", "Global Description Files"}).trigger();
    EXPECT_FALSE(modified());
}

} // namespace
