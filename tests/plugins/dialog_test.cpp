/*
 * Drives the plug-in settings dialog the way a user would and checks what that leaves behind in
 * the configured plug-in. FakePrompts supplies the chosen files and menu entries from lists filled
 * beforehand, and its on_dialog callback clicks the buttons while
 * ZelDialogDllIfSettings::configure is still running, so both must be set up before the call.
 * PluginRig provides the window, the timer wheel and the live plug-ins. Much of the checking turns
 * on two contexts being kept apart: the preview that the dialog opens for a chosen file, and the
 * live one of the plug-in itself.
 */
#include "config/config.h"
#include "plugins/dialog_dll_settings.h"
#include "plugins/plugin_rig.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/gui.h"
#include "widgets/help_request.h"
#include "widgets/property_table.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace test_support;

namespace {

// Gives an empty text when no row has the name, and "?" when the row exists but its value is
// neither an item nor a line editor, so the two failures look different in a report.
QString table_value(const QPropertyTable& table, const QString& name)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.item(row, QPropertyTable::name_column)->text() == name) {
            if (const QTableWidgetItem* item = table.item(row, QPropertyTable::value_column))
                return item->text();
            // Some values are shown by a widget placed in the cell, which leaves no item to ask.
            if (const auto* editor =
                    qobject_cast<const QLineEdit*>(table.cellWidget(row, QPropertyTable::value_column)))
                return editor->text();
            return "?";
        }
    }
    return {};
}

/// Runs three timer expiries of the echo plug-in; they count only while its own context is live.
int ticks_of(PluginRig& rig, ZelDllIf& plugin)
{
    ZelTimerWheel& wheel = rig.wheel;
    plugin.set_timer_wheel(&wheel, false);
    plugin.start_measurement();
    // Time passes in steps of 10 from 0 to 500, which makes 51 calls, instead of in one leap to
    // the end.
    for (uint32_t now = 0; now <= 500; now += 10)
        wheel.advance(now);
    plugin.stop();
    return PluginRig::env_int("EchoTicks");
}

} // namespace

TEST(DllSettingsDialog, PreviewsAChosenPluginWithoutTouchingTheLiveOne)
{
    PluginRig rig;
    ZelDllIf& plugin = rig.add_plugin("echo");
    // Differs from the 5 that a newly opened echo shows, so the value in the table tells which of
    // the two contexts it comes from.
    plugin.properties()->find("Gain")->set_int(9);
    FakePrompts prompts;
    prompts.files.push_back({plugin_path("echo")});
    bool previewed = false;
    prompts.on_dialog = [&](QDialog& dialog) {
        auto& table = child<QPropertyTable>(dialog, "property_table");
        EXPECT_EQ(table_value(table, "Gain"), "9");
        child<QPushButton>(dialog, "pb_select_dll").click();
        const auto& settings = static_cast<ZelDialogDllIfSettings&>(dialog);
        ASSERT_NE(settings.preview(), nullptr);
        EXPECT_NE(settings.preview(), plugin.context());
        EXPECT_EQ(table_value(table, "Gain"), "5");
        child<QTabWidget>(dialog, "tab_global").setCurrentIndex(1);
        screenshot(dialog, "dll_settings_properties");
        // A failed ASSERT leaves only the callback, not the test. This flag stays false then, and
        // also when no dialog was opened at all.
        previewed = true;
    };
    // Nobody clicks OK in the callback, so the dialog counts as cancelled and the 9 has to
    // survive.
    EXPECT_FALSE(ZelDialogDllIfSettings::configure(plugin, &rig.window));
    EXPECT_TRUE(previewed);
    EXPECT_EQ(plugin.properties()->find("Gain")->int_value(), 9);
    EXPECT_EQ(ticks_of(rig, plugin), 3) << "the live plug-in still has its own context and state";
}

TEST(DllSettingsDialog, AcceptsAfterAPreviewAndLoadsTheChosenPluginAlone)
{
    PluginRig rig;
    // Starts without a file, so whatever is loaded at the end came through the dialog.
    ZelDllIf& plugin = rig.add_plugin();
    FakePrompts prompts;
    prompts.files.push_back({plugin_path("hostile")});
    prompts.files.push_back({plugin_path("echo")});
    prompts.on_dialog = [&](QDialog& dialog) {
        child<QPushButton>(dialog, "pb_select_dll").click();
        child<QPushButton>(dialog, "pb_select_dll").click(); // the first preview is closed
        child<QPushButton>(dialog, "pb_ok").click();
    };
    EXPECT_TRUE(ZelDialogDllIfSettings::configure(plugin, &rig.window));
    EXPECT_EQ(plugin.dll_file(), plugin_path("echo"));
    ASSERT_NE(plugin.context(), nullptr);
    // A count of 2 would mean that the preview had left a menu of its own beside that of the
    // loaded plug-in.
    EXPECT_EQ(rig.menu_count("Echo"), 1);
    EXPECT_EQ(rig.menu_count("Hostile"), 0) << "a preview has no menus";
    EXPECT_EQ(ticks_of(rig, plugin), 3);
}

TEST(DllSettingsDialog, EnablesOkForEmptyOrReadableFilesWhileActive)
{
    TempDir folder;
    // An empty script will do, since the cases turn on whether the file can be read and not on its
    // content.
    const QString script = folder.write("script.sig", "");
    const struct {
        bool active;
        QString dll;
        QString script;
        bool ok;
    } cases[] = {
        {false, "/missing.so", "/missing.sig", true},
        {true, "", "", true},
        {true, "", "/missing.sig", false},
        {true, plugin_path("echo"), script, true},
        {true, "/missing.so", script, false},
    };
    // While inactive, even two missing files leave OK enabled. While active, an empty field is
    // accepted, but one missing file is enough to disable OK, whichever field names it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dll.toStdString() + " " + c.script.toStdString());
        ZelDialogDllIfSettings dialog(nullptr);
        dialog.set_dll_file(c.dll);
        dialog.set_script_file(c.script);
        dialog.set_activated(c.active);
        EXPECT_EQ(child<QPushButton>(dialog, "pb_ok").isEnabled(), c.ok);
        EXPECT_EQ(child<QLineEdit>(dialog, "le_dll_file").isEnabled(), c.active);
    }
}

TEST(DllSettingsDialog, ClearingTheFieldClosesThePreviewAndEmptiesTheTable)
{
    PluginRig rig;
    FakePrompts prompts;
    prompts.files.push_back({plugin_path("echo")});
    // Built directly and not through configure, so the test can look at the dialog between clicks
    // without on_dialog.
    ZelDialogDllIfSettings dialog(&rig.window);
    dialog.set_activated(true);
    child<QPushButton>(dialog, "pb_select_dll").click();
    ASSERT_NE(dialog.preview(), nullptr);
    // Queued before the click, because the popup menu is answered while click() is still running.
    prompts.menu_choices.push_back("Clear");
    child<QPushButton>(dialog, "pb_popup_dll").click();
    EXPECT_EQ(dialog.preview(), nullptr);
    EXPECT_EQ(child<QPropertyTable>(dialog, "property_table").rowCount(), 0);
    EXPECT_TRUE(dialog.dll_file().isEmpty());

    QStringList pages;
    set_help_handler([&](const QString& page) { pages.append(page); });
    child<QPushButton>(dialog, "pb_help").click();
    // The handler refers to the local list of pages, so it must be removed before the test ends.
    set_help_handler({});
    EXPECT_EQ(pages, QStringList{"DllSettingsDialog"});
    screenshot(dialog, "dll_settings_global");
}

TEST(DllSettingsDialog, KeepsAnEditedPropertyThroughTwoOksAPreviewCancelledSavingAndLoading)
{
    PluginRig rig;
    ZelDllIf& plugin = rig.add_plugin("echo");
    FakePrompts prompts;
    const auto set_value = [](QDialog& dialog, const QString& text) {
        auto& table = child<QPropertyTable>(dialog, "property_table");
        // The edit below goes to row 0 whatever its name, which is right only while Gain is the
        // sole property.
        ASSERT_EQ(table.rowCount(), 1);
        table.item(0, QPropertyTable::value_column)->setText(text);
    };
    prompts.on_dialog = [&](QDialog& dialog) {
        set_value(dialog, "9");
        child<QPushButton>(dialog, "pb_ok").click();
    };
    ASSERT_TRUE(ZelDialogDllIfSettings::configure(plugin, &rig.window));
    // The second OK edits nothing: the 9 must now come from the plug-in's own state, through the
    // dialog and back again.
    prompts.on_dialog = [&](QDialog& dialog) { child<QPushButton>(dialog, "pb_ok").click(); };
    ASSERT_TRUE(ZelDialogDllIfSettings::configure(plugin, &rig.window));
    prompts.files.push_back({plugin_path("echo")});
    prompts.on_dialog = [&](QDialog& dialog) {
        child<QPushButton>(dialog, "pb_select_dll").click();
        // The preview opened just before starts from the default of 5. Cancelling must discard it
        // and not carry that value into the plug-in.
        child<QPushButton>(dialog, "pb_cancel").click();
    };
    ASSERT_FALSE(ZelDialogDllIfSettings::configure(plugin, &rig.window));
    ASSERT_EQ(plugin.properties()->find("Gain")->int_value(), 9);

    PnxConfig config;
    plugin.write_configuration(config);
    PnxConfig stored;
    // Goes through the text form and back, so a value that is lost in writing or parsing shows up
    // in the loaded plug-in.
    stored.parse(config.to_text());
    // The first plug-in has to go before the second loads, as both are echo and would define the
    // same names.
    rig.remove_plugin(plugin);
    // Emptied here so that the check for "already defined" at the end sees only what the reload
    // logged.
    rig.can.host.clear_log();
    ZelDllIf& loaded = rig.add_plugin(stored.get_group("DLL"));
    EXPECT_EQ(loaded.properties()->find("Gain")->int_value(), 9);
    EXPECT_EQ(rig.menu_count("Echo"), 1);
    EXPECT_FALSE(rig.can.host.logged("already defined"));
}
