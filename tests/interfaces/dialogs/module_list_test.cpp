/*
 * Takes one interface through its life in the module list dialog: created from the menu, renamed
 * in the table, configured and deleted. The dialog asks for creation and deletion by signals, and
 * the handlers here own the interface and carry them out. Each step needs the table row that the
 * previous one left.
 */
#include "interfaces/dialogs/dialog_module_list.h"
#include "interfaces/dialogs/dialog_system_settings.h"
#include "support/fake_interface.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/gui.h"

#include <gtest/gtest.h>

using test_support::child;

TEST(ModuleList, CreatesConfiguresRenamesAndDeletesInterfaces)
{
    ZelSignalIfRegistry& registry = ZelSignalIfRegistry::global();
    // The registry is global, so it is emptied here and again at the end to keep these types out
    // of other tests.
    registry = {};
    registry.append({.name = "Fake", .title = "Listed first"});
    registry.append(ZelSystemIf::type());
    registry.set_settings_dialog("System", ZelDialogSystemSettings::configure);

    const test_support::TempDir dir;
    test_support::FakePrompts prompts;
    test_support::FakeHost host;
    std::unique_ptr<ZelSignalIf> system;
    const test_support::FakeInterface fake(host);
    ZelDialogModuleList dialog;
    int changes = 0;
    QObject::connect(&dialog, &ZelDialogModuleList::configuration_changed, [&] { ++changes; });
    QObject::connect(&dialog, &ZelDialogModuleList::deletion_requested, [&] { system.reset(); });
    // The id is 2000 plus the index in the registry: System was appended second, so 2001 leads to
    // index 1.
    QObject::connect(&dialog, &ZelDialogModuleList::show_config_dialog, [&](int id) {
        system = ZelSignalIf::create(registry.types().at(id - 2000).name, nullptr, &host, &host.notification);
    });

    prompts.menu_choices = {"Create new System Interface"};
    child<QPushButton>(dialog, "pb_new").click();
    auto& table = child<QTableWidget>(dialog);
    ASSERT_EQ(table.rowCount(), 2);
    table.item(1, 2)->setText("Desk");
    EXPECT_EQ(system->display_name(), "Desk");

    prompts.on_dialog = [&](QDialog& settings) {
        child<QCheckBox>(settings, "cb_activate").setChecked(true);
        // Nothing has written a.sig, so OK stays disabled; b.sig is created before its path is
        // entered.
        child<QLineEdit>(settings, "le_script_file").setText(dir.filePath("a.sig"));
        EXPECT_FALSE(child<QPushButton>(settings, "pb_ok").isEnabled());
        child<QLineEdit>(settings, "le_script_file").setText(dir.write("b.sig", ""));
        test_support::screenshot(settings, "system_settings");
        child<QPushButton>(settings, "pb_ok").click();
    };
    table.selectRow(1);
    test_support::screenshot(dialog, "module_list");
    child<QPushButton>(dialog, "pb_configure").click();
    EXPECT_EQ(system->script_file(), dir.filePath("b.sig"));

    child<QPushButton>(dialog, "pb_delete").click();
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_FALSE(child<QPushButton>(dialog, "pb_delete").isEnabled());
    EXPECT_EQ(changes, 2);
    registry = {};
}
