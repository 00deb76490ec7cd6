/*
 * Drives the OPC settings dialog and its item browser, once through the interface's own
 * configure() and otherwise on a dialog built by the test. A double supplies the servers and items
 * and is filled in the fixture's constructor, before a dialog can ask for them. A modal dialog is
 * answered by the callback in prompts.on_dialog, which has to be set before the action that opens
 * it. Results are read back as saved configuration text or through settings().
 */
#include "config/config.h"
#include "support/fake_host.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/gui.h"
#include "targets/dialogs/dialog_opc_settings.h"
#include "targets/dialogs/target_dialogs.h"
#include "targets/opc_double.h"
#include "targets/target_types.h"
#include "widgets/help_request.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using test_support::child;

namespace {

class OpcDialogs : public testing::Test {
protected:
    // The two servers and three items are the numbers and texts that the tests compare later.
    // Line.Temperature has an empty description on purpose, so that the browser has to show a row
    // with an empty last column.
    OpcDialogs()
    {
        register_target_interface_types(registry);
        register_target_dialogs(registry);
        opc_double.add_server("Other.Server");
        opc_double.add_server("Sim.Server.1");
        opc_double.add_item("Line.Speed", OPC_VT_I4, "Speed of the line");
        opc_double.add_item("Line.Label", OPC_VT_BSTR, "Label of the line");
        opc_double.add_item("Line.Temperature", OPC_VT_R8, "");
    }

    // Reads one column of the top-level rows in display order; children are not visited, and a
    // list without rows gives an empty result.
    static QStringList texts(const QTreeWidget& list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            texts.append(list.topLevelItem(row)->text(column));
        return texts;
    }

    ZelSignalIfRegistry registry;
    test_support::OpcDouble opc_double;
    test_support::FakeHost host;
    test_support::FakePrompts prompts;
    test_support::TempDir folder;
};

TEST_F(OpcDialogs, OkWithoutChangesSavesTheSameConfigurationAndShowsWhatIsStored)
{
    PnxConfig stored;
    // The server is one that the double does not know. Type 8197 is 8192 + 5, the array flag plus
    // the type of a double, hence "DOUBLE[]" below; the second item has neither type nor
    // description, so both of its columns stay empty.
    stored.parse(QString("[OPCCLIENT]\nactive=1\nscript_file=\"%1\"\nserver_name=\"Gone.Server\"\nhost_name=\"rig\"\n"
                         "opc_item_count=2\nitems=( ( {name}\"Line.Speed\" {description}\"Line speed\" {vartype}8197 ) "
                         "( {name}\"Line.Label\" ) )\n")
                     .arg(folder.write("s.sig", ""))
                     .toStdString());
    const auto opc = ZelSignalIf::create("OPCCLIENT", stored.first_group(), &host, &host.notification, registry);
    ASSERT_TRUE(opc);
    // The reference is written by the interface, not taken from the stored text, so defaults and
    // formatting added on writing are the same on both sides of the comparison.
    PnxConfig before;
    opc->write_configuration(before);
    prompts.on_dialog = [&](QDialog& dialog) {
        test_support::screenshot(dialog, "opc_global");
        EXPECT_EQ(child<QComboBox>(dialog, "combo_server").currentText(), "Gone.Server");
        // The stored server appears as the text of the combo box without joining its list, which
        // keeps the double's two entries.
        EXPECT_EQ(child<QComboBox>(dialog, "combo_server").count(), 2);
        EXPECT_FALSE(child<QLineEdit>(dialog, "le_remote_host").isEnabled());
        child<QTabWidget>(dialog, "tab_global").setCurrentIndex(1);
        test_support::screenshot(dialog, "opc_items");
        const auto& items = child<QTreeWidget>(dialog, "lv_items");
        EXPECT_EQ(texts(items, 1), QStringList({"DOUBLE[]", ""}));
        EXPECT_EQ(texts(items, 2), QStringList({"Line speed", ""}));
        EXPECT_FALSE(child<QPushButton>(dialog, "pb_delete_items").isEnabled());
        EXPECT_FALSE(dialog.windowIcon().isNull());
        test_support::screenshot_icon(dialog, "opc_icon");
        dialog.accept();
    };
    // An accepted dialog still yields false here, since nothing was edited.
    EXPECT_FALSE(opc->configure());
    PnxConfig after;
    opc->write_configuration(after);
    EXPECT_EQ(after.to_text(), before.to_text());
}

TEST_F(OpcDialogs, BrowserPicksItemsBehindTheLastAddedAndDeletingTakesThemOut)
{
    ZelDialogOpcWtSettings dialog(nullptr, {.active = true, .item_names = {"Kept"}}, {});
    auto& combo = child<QComboBox>(dialog, "combo_server");
    auto& items = child<QTreeWidget>(dialog, "lv_items");
    EXPECT_EQ(combo.count(), 2);

    int browsers = 0;
    prompts.on_dialog = [&](QDialog& browser) {
        ++browsers;
        test_support::screenshot(browser, "opc_browser");
        auto& list = child<QTreeWidget>(browser, "lv_items");
        EXPECT_EQ(texts(list, 0), QStringList({"Line.Speed", "Line.Label", "Line.Temperature"}));
        EXPECT_EQ(texts(list, 1), QStringList({"LONG", "BSTR", "DOUBLE"}));
        EXPECT_EQ(texts(list, 2), QStringList({"Speed of the line", "Label of the line", ""}));
        // Rows are selected in the order 2, 1 but arrive in list order, Line.Label before
        // Line.Temperature.
        list.topLevelItem(2)->setSelected(true);
        list.topLevelItem(1)->setSelected(true);
        child<QPushButton>(browser, "pb_add").click();
        EXPECT_TRUE(list.selectedItems().isEmpty());
        // The button has cleared the selection, so the double click adds row 2 alone. That item is
        // then present twice: duplicates are kept.
        emit list.itemDoubleClicked(list.topLevelItem(2), 0);
        return browser.reject();
    };
    // Without a server name the button must not open a browser, so the counter stays at 0 until a
    // name is entered.
    combo.setEditText("");
    child<QPushButton>(dialog, "pb_add_items").click();
    EXPECT_EQ(browsers, 0);
    combo.setEditText("Sim.Server.1");
    child<QPushButton>(dialog, "pb_add_items").click();
    EXPECT_EQ(browsers, 1);
    EXPECT_EQ(texts(items, 0), QStringList({"Kept", "Line.Label", "Line.Temperature", "Line.Temperature"}));

    // Taking out the first and the last of four rows shows that removing one does not shift the
    // other: Line.Label and Line.Temperature remain, and "New" goes behind them.
    items.topLevelItem(0)->setSelected(true);
    items.topLevelItem(3)->setSelected(true);
    EXPECT_TRUE(child<QPushButton>(dialog, "pb_delete_items").isEnabled());
    child<QPushButton>(dialog, "pb_delete_items").click();
    dialog.add_item("New", "", "");
    EXPECT_EQ(dialog.settings().item_names, QStringList({"Line.Label", "Line.Temperature", "New"}));
    EXPECT_EQ(dialog.settings().server_name, "Sim.Server.1");

    // The dialog was opened active, so this click deactivates it. OK has to stay usable, or the
    // deactivation could not be confirmed.
    child<QCheckBox>(dialog, "cb_activate").click();
    for (const char* name : {"combo_server", "lv_items", "pb_add_items", "pb_rescan", "cb_remote_host"})
        EXPECT_FALSE(child<QWidget>(dialog, name).isEnabled()) << name;
    EXPECT_TRUE(child<QPushButton>(dialog, "pb_ok").isEnabled());
}

TEST_F(OpcDialogs, HelpComesWithTheButtonAndWithF1)
{
    QStringList pages;
    // The handler refers to the local list, so it is taken back before the test ends.
    set_help_handler([&](const QString& page) { pages.append(page); });
    ZelDialogOpcWtSettings dialog(nullptr, {}, {});
    child<QPushButton>(dialog, "pb_help").click();
    static_cast<QDialog&>(dialog).show();
    dialog.activateWindow();
    // The key goes to a line edit, not to the dialog itself, so the second page shows that F1 also
    // works from inside a field.
    QTest::keyClick(&child<QLineEdit>(dialog, "le_script_file"), Qt::Key_F1);
    set_help_handler(nullptr);
    EXPECT_EQ(pages, QStringList({"OpcWtSettingsDialog", "OpcWtSettingsDialog"}));
}

} // namespace
