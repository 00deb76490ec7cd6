/*
 * Drives the settings dialogs of the MSX and USB devices, partly through interfaces built from a
 * stored configuration and partly by constructing the dialogs directly. The first way lets a
 * callback act as the user while configure() runs, then compares the saved text before and after.
 * The second fills a settings struct, works the widgets and reads the struct back through
 * settings(). Messages land in the fake prompts, where the tests check their wording.
 */
#include "config/config.h"
#include "support/fake_host.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/gui.h"
#include "targets/dialogs/channel_table.h"
#include "targets/dialogs/dialog_msx_settings.h"
#include "targets/dialogs/dialog_usb_settings.h"
#include "targets/dialogs/target_dialogs.h"
#include "targets/target_types.h"
#include "widgets/help_request.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using test_support::child;

namespace {

// Interfaces get pointers to the host and use the registry, so these are fixture members and
// outlive the interfaces created inside a test.
class DeviceDialogs : public testing::Test {
protected:
    DeviceDialogs()
    {
        register_target_interface_types(registry);
        register_target_dialogs(registry);
    }

    // Writes into a fresh configuration, so two results can be compared as text without leftovers
    // of an earlier save.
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

/// The editor of a cell, once the editors closed before have gone.
QWidget* open_editor(QTableWidget& table, int row, int column)
{
    // Qt removes a closed editor by deferred deletion, which does not happen until events are
    // processed. Without this the old editor could be found instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    table.setCurrentCell(row, column);
    table.editItem(table.item(row, column));
    // The focus widget is the input field itself, even if the editor wraps it in a container; the
    // index widget is the fallback when nothing in the viewport has taken the focus.
    return table.viewport()->focusWidget() ? table.viewport()->focusWidget() : table.indexWidget(table.currentIndex());
}

TEST_F(DeviceDialogs, OkWithoutChangesSavesTheSameConfiguration)
{
    // The script file really exists, so that a missing file does not come into play when OK is
    // pressed.
    const QString script = folder.write("s.sig", "");
    PnxConfig stored;
    stored.parse(
        QString("[MSXE3011]\nactive=1\nscript_file=\"%1\"\nremote_ip_address=\"10.0.0.9\"\nsample_rate_usec=1500\n"
                "units=( ( {active}1 {gain}1 {polarity}1 {factor}0.000152587890625 {offset}0.1 "
                "{name}\"in\" ) ( {active}1 {factor}3.14159265358979 ) )\n"
                "[Usb]\nactive=1\ndevice_name=\"Unplugged 7\"\nscript_file=\"%1\"\n")
            .arg(script)
            .toStdString());
    // One pass for each of the two stored groups, MSXE3011 and Usb.
    for (const PnxConfigGroup* group = stored.first_group(); group; group = stored.next_group()) {
        const QString type = stored.current_name();
        SCOPED_TRACE(type.toStdString());
        const auto interface = ZelSignalIf::create(type, group, &host, &host.notification, registry);
        ASSERT_TRUE(interface);
        const std::string before = saved(*interface);
        // Runs while configure() has the dialog open, and has to close it by pressing OK at the
        // end. The two dialogs differ, so widgets that only one may have are looked up with
        // findChild and skipped when null.
        prompts.on_dialog = [&](QDialog& dialog) {
            auto& tabs = child<QTabWidget>(dialog, "tab_global");
            for (int tab = 0; tab < tabs.count(); ++tab) {
                tabs.setCurrentIndex(tab);
                test_support::screenshot(dialog, type + "_" + QString::number(tab));
            }
            EXPECT_FALSE(dialog.windowIcon().isNull());
            QLabel icon;
            icon.setPixmap(dialog.windowIcon().pixmap(48));
            test_support::screenshot(icon, type + "_icon");
            if (auto* combo = dialog.findChild<QComboBox*>("combo_device")) {
                // The stored device has to be shown even though it is not connected, or pressing
                // OK would replace it.
                EXPECT_EQ(combo->currentText(), "Unplugged 7");
            }
            // An edit that only passes the factor through its field keeps it.
            if (auto* table = dialog.findChild<ZelDialogChannelTable*>("table_channels")) {
                // The field shows fewer digits than are stored: 0.000152587890625 appears as
                // 0.000152588. Closing the editor untouched must not write the rounded number
                // back.
                open_editor(*table, 0, ZelDialogChannelTable::factor_column);
                table->end_edit();
            }
            EXPECT_TRUE(child<QPushButton>(dialog, "pb_ok").isEnabled());
            child<QPushButton>(dialog, "pb_ok").click();
        };
        EXPECT_FALSE(interface->configure());
        // Covers values the widgets show rounded, such as the 1500 µs sample interval, which the
        // dialog shows as 1.
        EXPECT_EQ(saved(*interface), before);
    }
}

TEST_F(DeviceDialogs, ActiveInputsNeedDistinctNamesAndOneAtLeast)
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
        // The settings are shared by the cases, so the channels start from the defaults each time.
        settings.channels = default_device_channels();
        settings.channels[3].name = "x"; // inactive, so no clash
        for (const auto& [row, name] : c.active) {
            settings.channels[row].active = true;
            settings.channels[row].name = name;
        }
        prompts.messages.clear();
        ZelDialogMsxSettings dialog(nullptr, settings);
        static_cast<QDialog&>(dialog).show();
        child<QPushButton>(dialog, "pb_ok").click();
        // A complaint must keep the dialog open; without one, OK closes it.
        EXPECT_EQ(dialog.isVisible(), !c.complaint.isEmpty());
        if (c.complaint.isEmpty()) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, c.complaint);
        }
    }
}

TEST_F(DeviceDialogs, TheTableShowsAndTakesEveryFieldOfAnInput)
{
    const QLocale before;
    // German writes decimals with a comma. The dialog has to show and read a point all the same,
    // as the factor checks below expect.
    QLocale::setDefault(QLocale(QLocale::German));
    MsxSettings settings;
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
    // Compares the stored values, not the displayed ones: factor and interval are shown shortened
    // but must come back in full.
    EXPECT_EQ(dialog.settings(), settings);

    auto* factor = qobject_cast<QLineEdit*>(open_editor(table, 0, ZelDialogChannelTable::factor_column));
    ASSERT_NE(factor, nullptr);
    EXPECT_EQ(factor->objectName(), "le");
    factor->clear();
    // The field refuses the letters x and y but takes an exponent, so 2.5e1 remains and is read as
    // 25.
    QTest::keyClicks(factor, "x2.5e1y");
    EXPECT_EQ(factor->text(), "2.5e1");
    table.end_edit();
    auto* mode = qobject_cast<QComboBox*>(open_editor(table, 1, ZelDialogChannelTable::first_mode_column));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->count(), 2);
    mode->setCurrentIndex(1);
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex(), so the test
    // sends it itself.
    emit mode->activated(1);
    child<QLineEdit>(dialog, "le_sample_rate").setText("2");
    QLocale::setDefault(before);

    const MsxSettings edited = dialog.settings();
    EXPECT_EQ(edited.channels[0].factor, 25.0);
    EXPECT_EQ(edited.channels[0].offset, 2.5);
    EXPECT_EQ(edited.channels[1].modes[0], 1);
    // The field is in milliseconds: the typed 2 becomes 2000 µs and replaces the untouched 1500.
    EXPECT_EQ(edited.sample_interval_us, 2000);
    test_support::screenshot(dialog, "msx_table");
}

TEST_F(DeviceDialogs, HelpComesWithTheButtonAndWithF1)
{
    QStringList pages;
    // The handler is global and refers to the local list, so it is removed before the list goes
    // out of scope.
    set_help_handler([&](const QString& page) { pages.append(page); });
    ZelDialogUsbSettings usb(nullptr, {}, {"A", "B"});
    ZelDialogMsxSettings msx(nullptr, {});
    for (QDialog* dialog : std::initializer_list<QDialog*>{&usb, &msx}) {
        child<QPushButton>(*dialog, "pb_help").click();
        dialog->show();
        dialog->activateWindow();
        // The key goes to an input field, not to the dialog, to show that F1 works from where the
        // user is typing.
        QTest::keyClick(&child<QLineEdit>(*dialog, "le_script_file"), Qt::Key_F1);
        dialog->hide();
    }
    set_help_handler(nullptr);
    EXPECT_EQ(pages, QStringList({"UsbSettingsDialog", "UsbSettingsDialog", "MsxSettingsDialog", "MsxSettingsDialog"}));
}

TEST_F(DeviceDialogs, TheUsbDeviceFollowsTheActivationAndIsTakenAsChosen)
{
    ZelDialogUsbSettings usb(nullptr, {.device_name = "B"}, {"A", "B"});
    auto& combo = child<QComboBox>(usb, "combo_device");
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), "B");
    // The settings start inactive, so the device choice is locked until the box is ticked, yet it
    // already shows the stored device.
    EXPECT_FALSE(combo.isEnabled());
    child<QCheckBox>(usb, "cb_activate").click();
    EXPECT_TRUE(combo.isEnabled());
    combo.setCurrentIndex(0);
    // Comparing the whole struct also shows that no other setting changed along the way.
    EXPECT_EQ(usb.settings(), (UsbSettings{.active = true, .device_name = "A"}));
}

} // namespace
