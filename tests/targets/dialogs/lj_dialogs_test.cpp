/*
 * Tests the LabJack settings dialog with a library double in place of real hardware. One test goes
 * from a stored configuration through configure() and back to text, with a callback accepting the
 * dialog; the others construct the dialog directly and check its validation, its device entries
 * and its help page. Fake prompts collect the messages, so nothing waits for a user.
 */
#include "config/config.h"
#include "support/fake_host.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/gui.h"
#include "targets/dialogs/channel_table.h"
#include "targets/dialogs/dialog_lj_settings.h"
#include "targets/dialogs/target_dialogs.h"
#include "targets/lj_double.h"
#include "targets/target_types.h"
#include "widgets/help_request.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using test_support::child;

namespace {

// The double is set up with the fixture, before a test creates an interface or a dialog.
class LjDialogs : public testing::Test {
protected:
    LjDialogs()
    {
        register_target_interface_types(registry);
        register_target_dialogs(registry);
    }

    ZelSignalIfRegistry registry;
    test_support::LjDouble lj_double;
    test_support::FakeHost host;
    test_support::FakePrompts prompts;
    test_support::TempDir folder;
};

TEST_F(LjDialogs, OkWithoutChangesSavesTheSameConfigurationAlsoForAnUnpluggedDevice)
{
    PnxConfig stored;
    // The values are chosen to be lost easily: a factor with more digits than a field shows, an
    // interval that is no whole number of milliseconds, and a device that is not plugged in.
    stored.parse(QString("[LABJACK-U3]\nactive=1\nscript_file=\"%1\"\ndevice_name=\"U3-999\"\nsample_rate_usec=2500\n"
                         "units=( ( {active}1 {opmode}0 {ainmode}1 {factor}0.000152587890625 {offset}-1.5 "
                         "{name}\"level\" ) ( {active}1 {name}\"flow\" {unit}\"l/min\" ) )\n")
                     .arg(folder.write("s.sig", ""))
                     .toStdString());
    const auto lj = ZelSignalIf::create("LABJACK-U3", stored.first_group(), &host, &host.notification, registry);
    ASSERT_TRUE(lj);
    PnxConfig before;
    lj->write_configuration(before);
    // Makes sure that the first save already has the full factor; otherwise two equally rounded
    // texts would pass the comparison at the end.
    EXPECT_NE(before.to_text().find("0.000152587890625"), std::string::npos) << before.to_text();
    prompts.on_dialog = [&](QDialog& dialog) {
        auto& tabs = child<QTabWidget>(dialog, "tab_global");
        for (int tab = 0; tab < tabs.count(); ++tab) {
            tabs.setCurrentIndex(tab);
            test_support::screenshot(dialog, "lj_" + QString::number(tab));
        }
        auto& devices = child<QComboBox>(dialog, "combo_device");
        EXPECT_EQ(devices.count(), 3);
        // The stored name has to be offered and selected although the device is absent, or
        // accepting would store another one.
        EXPECT_EQ(devices.currentText(), "U3-999");
        // 2500 µs shows as 2, and the comparison below demands that 2500 is still saved.
        EXPECT_EQ(child<QLineEdit>(dialog, "le_sample_rate").text(), "2");
        EXPECT_FALSE(dialog.windowIcon().isNull());
        test_support::screenshot_icon(dialog, "lj_icon");
        dialog.accept();
    };
    EXPECT_FALSE(lj->configure());
    PnxConfig after;
    lj->write_configuration(after);
    EXPECT_EQ(after.to_text(), before.to_text());
}

TEST_F(LjDialogs, DuplicateActiveNamesKeepTheDialogOpen)
{
    LjSettings settings;
    settings.active = true;
    settings.channels[1].active = true;
    settings.channels[1].name = "same";
    settings.channels[4].active = true;
    settings.channels[4].name = "same";
    // Row 6 has the same name but is inactive, so it must not count as a clash.
    settings.channels[6].name = "same";
    ZelDialogLjSettings dialog(nullptr, settings, {});
    dialog.accept();
    // The dialog is never shown, so its result tells whether accept() went through, not its
    // visibility.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Duplicate channel names in line 5 and 2 !");

    // Renaming row 4 is enough: the name left on row 1 is shared only with the inactive row 6.
    settings.channels[4].name = "other";
    ZelDialogLjSettings fixed(nullptr, settings, {});
    fixed.accept();
    EXPECT_EQ(fixed.result(), QDialog::Accepted);
}

TEST_F(LjDialogs, DeviceEntriesSplitOffWhateverUserNameStandsInBrackets)
{
    // The user name runs from the first " [" to the closing bracket at the end, so "[a [b]]" gives
    // "a [b]". Without a closing bracket nothing is split off, and the whole entry is the device.
    const struct {
        const char* entry;
        const char* device;
        const char* user;
    } cases[] = {
        {"U3-320067890 [rig 2]", "U3-320067890", "rig 2"},
        {"U3-320067890 [a [b]]", "U3-320067890", "a [b]"},
        {"U3-320067890", "U3-320067890", ""},
        {"U3-1 [x", "U3-1 [x", ""},
    };
    for (const auto& c : cases) {
        const auto [device, user] = ZelDialogLjSettings::split_device(c.entry);
        EXPECT_EQ(device, c.device) << c.entry;
        EXPECT_EQ(user, c.user) << c.entry;
    }
    QStringList pages;
    set_help_handler([&](const QString& page) { pages.append(page); });
    ZelDialogLjSettings dialog(nullptr, {}, {"U3-320012345", "U3-320067890 [rig 2]"});
    // With no device stored, the first entry is preselected.
    EXPECT_EQ(child<QComboBox>(dialog, "combo_device").currentText(), "U3-320012345");
    child<QPushButton>(dialog, "pb_help").click();
    set_help_handler(nullptr);
    EXPECT_EQ(pages, QStringList({"LjSettingsDialog"}));
    LjSettings chosen;
    chosen.device_name = "U3-320067890";
    chosen.device_user_name = "rig 2";
    // The stored device is the second entry, so its user name comes back only if the dialog
    // selects that entry rather than the first.
    ZelDialogLjSettings by_user(nullptr, chosen, {"U3-320012345", "U3-320067890 [rig 2]"});
    EXPECT_EQ(by_user.settings({}).device_user_name, "rig 2");
}

} // namespace
