/*
 * Tests the settings dialogs of the target interfaces, along with the channel and unit tables
 * inside them and the text conversion of GIO values. One group of tests opens a dialog through
 * configure() and compares the saved configuration before and after; the others build a dialog or
 * table directly, work its widgets and read settings() or units(). Modal dialogs are answered
 * through prompts.on_dialog, and message boxes are collected in prompts.messages. Cell editors are
 * opened by helpers that first flush the deletion of earlier ones, because a stale editor could
 * otherwise be found in place of the new one.
 */
#include "config/config.h"
#include "support/fake_host.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/gui.h"
#include "targets/dialogs/channel_table.h"
#include "targets/dialogs/dialog_gio_settings.h"
#include "targets/dialogs/dialog_lj_settings.h"
#include "targets/dialogs/dialog_msx_settings.h"
#include "targets/dialogs/dialog_opc_settings.h"
#include "targets/dialogs/dialog_psceth_settings.h"
#include "targets/dialogs/dialog_udp_settings.h"
#include "targets/dialogs/dialog_usb_settings.h"
#include "targets/dialogs/gio_unit_table.h"
#include "targets/dialogs/target_dialogs.h"
#include "targets/target_types.h"
#include "widgets/help_request.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using test_support::child;

namespace {

class TargetDialogs : public testing::Test {
protected:
    TargetDialogs()
    {
        register_target_interface_types(registry);
        register_target_dialogs(registry);
    }

    // Writes into a fresh configuration each time, so the text holds this interface's state alone
    // and two results can be compared directly.
    std::string saved(ZelSignalIf& interface) const
    {
        PnxConfig config;
        interface.write_configuration(config);
        return config.to_text();
    }

    ZelSignalIfRegistry registry;
    test_support::FakeHost host;
    test_support::FakePrompts prompts;
    test_support::TempDir folder;
};

/// The editor of a channel cell, once the editors closed before have gone.
QWidget* open_cell_editor(QTableWidget& table, int row, int column)
{
    // Qt's item views delete a closed editor later, through an event. Handling just these events
    // here removes it at once, without running the rest of the event queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    table.setCurrentCell(row, column);
    table.editItem(table.item(row, column));
    // The focus widget is preferred; the widget of the current cell is the fallback. The result
    // can be null, which is why callers check it after the cast.
    return table.viewport()->focusWidget() ? table.viewport()->focusWidget() : table.indexWidget(table.currentIndex());
}

TEST_F(TargetDialogs, OkWithoutChangesSavesTheSameConfiguration)
{
    const QString script = folder.write("s.sig", "");
    PnxConfig stored;
    // The values are chosen to be easily damaged on their way through a dialog: a GIO parameter
    // with four digits before the point, a negative one, a unit type without a mode (77), an
    // interval that is no whole millisecond, and factors with more digits than the table shows.
    stored.parse(
        QString("[GIO]\nactive=1\nscript_file=\"%1\"\nunits=( ( {type}0 {name}\"A\" {param00}1234567 "
                "{param01}-100250 ) ( {type}-1 {name}\"off\" ) ( {type}77 ) )\n"
                "[Udp]\nactive=1\nlocal_port_valid=1\nlocal_port_number=1234\n"
                "[PSC-ETH]\nactive=0\nremote_ip_address=\"127.0.21.200\"\nremote_port_changed=1\n"
                "[MSXE3011]\nactive=1\nscript_file=\"%1\"\nsample_rate_usec=1500\nunits=( ( {active}1 {gain}1 "
                "{polarity}1 {factor}0.000152587890625 {offset}0.1 ) ( {active}1 {factor}3.14159265358979 ) )\n"
                "[Usb]\nactive=1\ndevice_name=\"Unplugged 7\"\nscript_file=\"%1\"\n")
            .arg(script)
            .toStdString());
    // The name belongs to the configuration's current position, so it is read in the same pass as
    // the group.
    for (const PnxConfigGroup* group = stored.first_group(); group; group = stored.next_group()) {
        const QString type = stored.current_name();
        SCOPED_TRACE(type.toStdString());
        const auto interface = ZelSignalIf::create(type, group, &host, &host.notification, registry);
        ASSERT_TRUE(interface);
        const std::string before = saved(*interface);
        // Makes sure the parameters were read at all. If they were lost on loading, the texts
        // before and after would agree and the comparison would prove nothing.
        if (type == "GIO") {
            EXPECT_NE(before.find("{param00}1234567 {param01}-100250"), std::string::npos) << before;
        }
        // Set anew in each pass, as it refers to this pass's type. configure() below runs it while
        // that variable still exists.
        prompts.on_dialog = [&](QDialog& dialog) {
            test_support::screenshot(dialog, type + "_global");
            auto& tabs = child<QTabWidget>(dialog, "tab_global");
            // Starts at 1 because the first tab is in the screenshot taken above.
            for (int tab = 1; tab < tabs.count(); ++tab) {
                tabs.setCurrentIndex(tab);
                test_support::screenshot(dialog, type + "_" + QString::number(tab));
            }
            EXPECT_FALSE(dialog.windowIcon().isNull());
            test_support::screenshot_icon(dialog, type + "_icon");
            // An edit that only passes the values through their fields keeps them.
            if (auto* table = dialog.findChild<ZelDialogGioSettingsTable*>("table_units")) {
                // Opens the parameter editor of the first unit and closes it untouched. The value
                // 1234567 becomes the text 1234.567 and has to come back as 1234567.
                table->setCurrentCell(0, 2);
                table->editItem(table->item(0, 2));
                table->end_edit();
            }
            if (auto* table = dialog.findChild<ZelDialogChannelTable*>("table_channels")) {
                // The factor 0.000152587890625 is displayed as 0.000152588, so writing the
                // displayed text back would change the saved value.
                open_cell_editor(*table, 0, ZelDialogChannelTable::factor_column);
                table->end_edit();
            }
            // A device that is not plugged in stays chosen.
            if (auto* combo = dialog.findChild<QComboBox*>("combo_device")) {
                EXPECT_EQ(combo->currentText(), "Unplugged 7");
            }
            EXPECT_TRUE(child<QPushButton>(dialog, "pb_ok").isEnabled());
            dialog.accept();
        };
        EXPECT_FALSE(interface->configure());
        EXPECT_EQ(saved(*interface), before);
    }
}

TEST_F(TargetDialogs, FieldsFollowTheirCheckBoxesAndOkWaitsForAReadableScript)
{
    // A dialog with default settings is inactive and its fields are locked. Activation frees the
    // remote address, while each port or local field also needs its own check box.
    ZelDialogPscEthSettings psceth(nullptr, {});
    auto& activate = child<QCheckBox>(psceth, "cb_activate");
    EXPECT_FALSE(child<QLineEdit>(psceth, "le_remote_ip").isEnabled());
    activate.click();
    EXPECT_TRUE(child<QLineEdit>(psceth, "le_remote_ip").isEnabled());
    EXPECT_FALSE(child<QLineEdit>(psceth, "le_remote_port").isEnabled());
    child<QCheckBox>(psceth, "cb_remote_port").click();
    EXPECT_TRUE(child<QLineEdit>(psceth, "le_remote_port").isEnabled());
    EXPECT_FALSE(child<QLineEdit>(psceth, "le_local_ip").isEnabled());

    // An unreadable script blocks OK only while the interface is active. Deactivating it makes the
    // path irrelevant: OK is free again and the field is locked.
    child<QLineEdit>(psceth, "le_script_file").setText(folder.filePath("missing.sig"));
    EXPECT_FALSE(child<QPushButton>(psceth, "pb_ok").isEnabled());
    activate.click();
    EXPECT_TRUE(child<QPushButton>(psceth, "pb_ok").isEnabled());
    EXPECT_FALSE(child<QLineEdit>(psceth, "le_script_file").isEnabled());

    ZelDialogUdpSettings udp(nullptr, {.active = true});
    EXPECT_FALSE(child<QLineEdit>(udp, "le_local_port").isEnabled());
    child<QCheckBox>(udp, "cb_local").click();
    // Text that is no number gives port 0, while local_port_valid follows the check box alone and
    // stays true.
    child<QLineEdit>(udp, "le_local_port").setText("x");
    child<QLineEdit>(udp, "le_remote_port").setText("47011");
    EXPECT_EQ(udp.settings().local_port, 0);
    EXPECT_EQ(udp.settings().remote_port, 47011);
    EXPECT_TRUE(udp.settings().local_port_valid);
}

TEST_F(TargetDialogs, HelpComesWithTheButtonAndWithF1)
{
    QStringList pages;
    set_help_handler([&](const QString& page) { pages.append(page); });
    ZelDialogGioSettings gio(nullptr, {}, default_gio_units());
    ZelDialogUdpSettings udp(nullptr, {});
    ZelDialogPscEthSettings psceth(nullptr, {});
    ZelDialogUsbSettings usb(nullptr, {}, {"A", "B"});
    ZelDialogMsxSettings msx(nullptr, {});
    // The element type is spelled out because pointers to different dialog classes have no common
    // type to deduce.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&gio, &udp, &psceth, &usb, &msx}) {
        child<QPushButton>(*dialog, "pb_help").click();
        dialog->show();
        dialog->activateWindow();
        QTest::keyClick(&child<QLineEdit>(*dialog, "le_script_file"), Qt::Key_F1);
        // Hidden before the next dialog is shown, so that just one of them is open when F1 is
        // pressed.
        dialog->hide();
    }
    set_help_handler(nullptr);
    EXPECT_EQ(pages, QStringList({"GioSettingsDialog", "GioSettingsDialog", "UdpSettingsDialog", "UdpSettingsDialog",
                                  "PscEthSettingsDialog", "PscEthSettingsDialog", "UsbSettingsDialog",
                                  "UsbSettingsDialog", "MsxSettingsDialog", "MsxSettingsDialog"}));
}

TEST_F(TargetDialogs, TheScriptPickerRefusesAFileThatCannotBeReadInEachDevicesWording)
{
    const QString missing = folder.filePath("gone.sig");
    // The dialogs are active and start with an empty script path, which is what the field must
    // still hold after the refusal.
    ZelDialogUsbSettings usb(nullptr, {.active = true}, {});
    ZelDialogMsxSettings msx(nullptr, {.active = true});
    ZelDialogLjSettings lj(nullptr, {.active = true}, {});
    ZelDialogOpcWtSettings opc(nullptr, {.active = true}, {});
    // The wording differs in the opening quote: USB and OPC use a backquote, the other two an
    // apostrophe. The texts are compared exactly, so the difference has to be kept.
    const struct {
        QDialog* dialog;
        QString refusal;
    } cases[] = {
        {&usb, "Unable to open file `%1` for reading !\n"},
        {&msx, "Unable to open file '%1' for reading !\n"},
        {&lj, "Unable to open file '%1' for reading !\n"},
        {&opc, "Unable to open file `%1` for reading !\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->windowTitle().toStdString());
        // Emptied in each pass, so that the count of one below covers this dialog's message alone.
        prompts.messages.clear();
        QString caption;
        QStringList filters;
        prompts.on_dialog = [&](QDialog& picker) {
            // The cast to a reference throws if another kind of dialog opens, so the test cannot
            // go on with the wrong one.
            auto& files = dynamic_cast<QFileDialog&>(picker);
            caption = files.windowTitle();
            filters = files.nameFilters();
            files.selectFile(missing);
            // Sets the result directly instead of calling accept(), because QFileDialog does
            // checks of its own there for files that do not exist. The refusal under test is the
            // one that the settings dialog makes afterwards.
            files.setResult(QDialog::Accepted);
        };
        child<QPushButton>(*c.dialog, "pb_select_script").click();
        EXPECT_EQ(caption, "Select Signal File");
        EXPECT_EQ(filters, QStringList({"Signal files (*.sig)", "All files (*)"}));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].title, "Error");
        EXPECT_EQ(prompts.messages[0].text, c.refusal.arg(missing));
        EXPECT_TRUE(child<QLineEdit>(*c.dialog, "le_script_file").text().isEmpty());
    }
}

/// The editor of a cell, once the editors closed before have gone.
template <class Editor>
Editor* open_editor(ZelDialogGioSettingsTable& table, int row, int column, const QString& name)
{
    // Works like open_cell_editor() but searches by type and object name, as a parameter cell
    // holds several line edits side by side. The result is null if the cell's editor has no such
    // child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    table.setCurrentCell(row, column);
    table.editItem(table.item(row, column));
    return table.viewport()->findChild<Editor*>(name);
}

TEST(GioUnitTable, ShowsEachModesParametersAndTakesValuesWhole)
{
    test_support::FakePrompts prompts;
    GioUnits units = default_gio_units();
    // Values are stored in thousandths, and the display order differs from the storage order:
    // param[0] = 5000 is shown as Umin 5.000, param[4] = 100 as Freq 0.100 in third place, and
    // param[5] = 50000 as DC 50.000.
    units[0] = {.type = 3, .name = "pwm", .param = {5000, 0, 0, 0, 100, 50000}};
    // No mode has this number. The row shows an empty mode and no parameters, yet units() must
    // still return 77 so that saving does not alter it.
    units[1].type = 77;
    ZelDialogGioSettingsTable table;
    table.set_units(units);
    table.resize(900, 400);
    test_support::screenshot(table, "gio_unit_table");

    EXPECT_EQ(table.item(0, 0)->text(), "PWM-OUT-POTENTIAL");
    EXPECT_EQ(table.item(0, 2)->text(), "Umin=  5.000 [mV], Umax=  0.000 [mV], Freq=  0.100 [Hz], DC= 50.000 [%], "
                                        "Ulow=  0.000 [mV], Uhigh=  0.000 [mV]");
    EXPECT_EQ(table.item(1, 0)->text(), "");
    EXPECT_EQ(table.item(1, 2)->text(), "");

    // A value of four digits before the point and a negative one are taken whole.
    table.show();
    ASSERT_NE(open_editor<QLineEdit>(table, 0, 2, "Umin"), nullptr);
    test_support::screenshot(table, "gio_unit_editor");
    // The texts are turned into thousandths when the edit ends: 1000.5 gives 1000500 and -100.25
    // gives -100250.
    table.viewport()->findChild<QLineEdit*>("Umin")->setText("1000.5");
    table.viewport()->findChild<QLineEdit*>("DC")->setText("-100.25");
    table.end_edit();
    GioUnits edited = table.units();
    EXPECT_EQ(edited[0].param[0], 1000500);
    EXPECT_EQ(edited[0].param[5], -100250);
    EXPECT_TRUE(table.item(0, 2)->text().startsWith("Umin=1000.500 [mV]"));
    EXPECT_NE(table.item(0, 2)->text().indexOf("DC=-100.250 [%]"), -1);
    EXPECT_EQ(edited[1].type, 77);

    // A mode change keeps the values that it hides.
    auto* combo = open_editor<QComboBox>(table, 0, 0, "unit");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 20);
    // As many visible entries as there are modes, so the open list needs no scrolling.
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    combo->setCurrentText("ANALOG-OUT");
    // Qt sends activated() for a choice by the user, not for setCurrentText(), so the test emits
    // it to make the table take the new mode.
    emit combo->activated(combo->currentIndex());
    edited = table.units();
    EXPECT_EQ(edited[0].type, 0);
    // The new mode shows four parameters, counted by their equals signs. The duty cycle in
    // param[5] is not among them but keeps its value.
    EXPECT_EQ(edited[0].param[5], -100250);
    EXPECT_EQ(table.item(0, 2)->text().count('='), 4);
    // The editor is fetched again for the second change, as the pointer from the first may belong
    // to one that has been closed.
    combo = open_editor<QComboBox>(table, 0, 0, "unit");
    ASSERT_NE(combo, nullptr);
    combo->setCurrentText("OFF");
    emit combo->activated(combo->currentIndex());
    EXPECT_EQ(table.units()[0].type, gio_unit_off);
    EXPECT_EQ(table.item(0, 2)->text(), "");
}

TEST(GioUnitTable, OpensWithTheModeTheNameAndTheStartOfTheParametersInView)
{
    GioUnits units = default_gio_units();
    // Ten parameters make the last column wider than the view, which is the case where scrolling
    // to it could push the mode out of sight.
    units[0] = {.type = 2, .name = "ratio", .param = {1000500, -100250, 5000, 1, 100000, 50000, 0, 0, 25000, 75000}};
    ZelDialogGioSettingsTable table;
    table.set_units(units);
    table.resize(600, 300);
    table.show();
    QCoreApplication::processEvents();
    // The second round handles events that were posted during the first, so that the positions are
    // read once the view has settled.
    QCoreApplication::processEvents();

    // A precondition: if the column fitted into the view, the checks below would hold without
    // showing anything.
    ASSERT_GT(table.columnWidth(ZelDialogGioSettingsTable::parameters_column), table.viewport()->width());
    EXPECT_EQ(table.columnViewportPosition(ZelDialogGioSettingsTable::mode_column), 0);
    const int parameters = table.columnViewportPosition(ZelDialogGioSettingsTable::parameters_column);
    EXPECT_GE(parameters, 0);
    EXPECT_LT(parameters, table.viewport()->width());
}

TEST(GioValues, PadWithoutCuttingAndReadBackAsDecimals)
{
    // Thousandths are shown with three decimals and padded to seven characters: 7 becomes "
    // 0.007". Longer texts are not cut, so 1000000 gives the eight characters of "1000.000".
    const struct {
        int value;
        const char* text;
    } shown[] = {{5000, "  5.000"}, {-1250, " -1.250"}, {7, "  0.007"}, {1000000, "1000.000"}, {-100000, "-100.000"}};
    for (const auto& c : shown)
        EXPECT_EQ(gio_value_text(c.value), c.text);
    // At most three decimals are read. "1.5" is 1500 and ".5" is 500, but the fourth decimal of
    // "1.2345" gives no value instead of a rounded one, as do a decimal comma, an empty text and
    // letters.
    const struct {
        const char* text;
        std::optional<int> value;
    } read[] = {{"1.5", 1500},         {"-0.500", -500},   {"12.345", 12345},
                {"1000.5", 1000500},   {".5", 500},        {"1.2345", std::nullopt},
                {"1,5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}};
    for (const auto& c : read)
        EXPECT_EQ(gio_value_from_text(c.text), c.value) << c.text;
    // Compared as UTF-8 bytes, so the check does not depend on the encoding of the source: c2 b5
    // is the micro sign.
    EXPECT_EQ(gio_unit_text(GioParameter::Unit::microsecond).toUtf8(), QByteArray("\xc2\xb5s"));
}

TEST_F(TargetDialogs, ActiveInputsNeedDistinctNamesAndOneAtLeast)
{
    MsxSettings settings;
    const struct {
        std::vector<std::pair<int, QString>> active;
        QString complaint;
    } cases[] = {
        {{{1, "x"}, {4, "x"}}, "Duplicate channel names in line 5 and 2 !"},
        {{{1, "x"}, {2, "y"}, {4, "y"}, {6, "x"}}, "Duplicate channel names in line 5 and 3 !"},
        {{}, "Please enable at least one channel !"},
        {{{1, "x"}, {4, "CHANNEL00"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.complaint.toStdString());
        // Starts from the defaults in each pass, so inputs activated by an earlier case do not
        // carry over.
        settings.channels = default_device_channels();
        settings.channels[3].name = "x"; // inactive, so no clash
        for (const auto& [row, name] : c.active) {
            settings.channels[row].active = true;
            settings.channels[row].name = name;
        }
        prompts.messages.clear();
        ZelDialogMsxSettings dialog(nullptr, settings);
        // Shown first, because visibility is the measure below: a refused OK leaves the dialog
        // open and an accepted one closes it.
        static_cast<QDialog&>(dialog).show();
        child<QPushButton>(dialog, "pb_ok").click();
        EXPECT_EQ(dialog.isVisible(), !c.complaint.isEmpty());
        if (c.complaint.isEmpty()) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, c.complaint);
        }
    }
}

TEST_F(TargetDialogs, TheTableShowsAndTakesEveryFieldOfAnInput)
{
    const QLocale before;
    // German writes a decimal comma, so this shows that the table keeps to the decimal point
    // whatever the locale. The default is process-wide and is put back further down for the tests
    // that follow.
    QLocale::setDefault(QLocale(QLocale::German));
    MsxSettings settings;
    // The field shows whole milliseconds, so 1500 appears as 1. As long as it is not edited,
    // settings() must still return 1500; entering 2 later gives 2000.
    settings.sample_interval_us = 1500;
    settings.channels[0] = {.active = true,
                            .modes = {1, 1},
                            .name = "in",
                            .parameters = "p",
                            .comment = "c",
                            .unit = "mV",
                            .factor = 0.000152587890625,
                            .offset = 2.5};
    ZelDialogMsxSettings dialog(nullptr, settings);
    static_cast<QDialog&>(dialog).show();
    ZelDialogChannelTable& table = *dialog.table();
    EXPECT_EQ(table.item(0, ZelDialogChannelTable::first_mode_column)->text(), "5V");
    EXPECT_EQ(table.item(0, ZelDialogChannelTable::second_mode_column)->text(), "Bipolar");
    EXPECT_EQ(table.item(0, ZelDialogChannelTable::factor_column)->text(), "0.000152588");
    EXPECT_EQ(child<QLineEdit>(dialog, "le_sample_rate").text(), "1");
    EXPECT_FALSE(child<QLineEdit>(dialog, "le_remote_port").isVisible());
    // The cells show rounded values, so equality here means that the full ones are kept behind
    // them.
    EXPECT_EQ(dialog.settings(), settings);

    auto* factor = qobject_cast<QLineEdit*>(open_cell_editor(table, 0, ZelDialogChannelTable::factor_column));
    ASSERT_NE(factor, nullptr);
    EXPECT_EQ(factor->objectName(), "le");
    factor->clear();
    // Typed key by key, so that input filtering applies: x and y are dropped, and 2.5e1 remains
    // and is read as 25.
    QTest::keyClicks(factor, "x2.5e1y");
    EXPECT_EQ(factor->text(), "2.5e1");
    table.end_edit();
    auto* mode = qobject_cast<QComboBox*>(open_cell_editor(table, 1, ZelDialogChannelTable::first_mode_column));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->count(), 2);
    mode->setCurrentIndex(1);
    // Stands for the user's choice, which setCurrentIndex() alone does not report through
    // activated().
    emit mode->activated(1);
    child<QLineEdit>(dialog, "le_sample_rate").setText("2");
    QLocale::setDefault(before);

    const MsxSettings edited = dialog.settings();
    EXPECT_EQ(edited.channels[0].factor, 25.0);
    EXPECT_EQ(edited.channels[0].offset, 2.5);
    EXPECT_EQ(edited.channels[1].modes[0], 1);
    EXPECT_EQ(edited.sample_interval_us, 2000);
    test_support::screenshot(dialog, "msx_table");
}

TEST_F(TargetDialogs, TheUsbDeviceFollowsTheActivationAndIsTakenAsChosen)
{
    // The stored device is preselected even while the interface is inactive; only the choice
    // itself is locked until activation.
    ZelDialogUsbSettings usb(nullptr, {.device_name = "B"}, {"A", "B"});
    auto& combo = child<QComboBox>(usb, "combo_device");
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), "B");
    EXPECT_FALSE(combo.isEnabled());
    child<QCheckBox>(usb, "cb_activate").click();
    EXPECT_TRUE(combo.isEnabled());
    test_support::screenshot(usb, "usb_with_devices");
    // Changing the index is enough here, since settings() has to return whatever the combo box
    // shows at that moment.
    combo.setCurrentIndex(0);
    EXPECT_EQ(usb.settings(), (UsbSettings{.active = true, .device_name = "A"}));
}

} // namespace
