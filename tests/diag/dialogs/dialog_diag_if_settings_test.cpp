/*
 * Drives the settings dialog of the diagnostics interface the way a user does, through its named
 * widgets, and checks what it shows and what reaches the interface. The dialog edits its own copy
 * of the selection; configure() passes it on only after OK, and the tests compare the saved
 * configuration text to prove that. File choosers, menus and the modal dialog itself are answered
 * by the fake prompts: choices have to be queued before the click that opens them. Moving to
 * another tab is what makes the dialog read a changed list of description files again.
 */
#include "base/paths.h"
#include "config/config.h"
#include "diag/diag_rig.h"
#include "diag/diag_signal.h"
#include "diag/dialogs/dialog_diag_if_settings.h"
#include "diag/dialogs/signal_settings_table.h"
#include "interfaces/signal_list.h"
#include "support/fake_commands.h"
#include "support/fake_host.h"
#include "support/fake_interface.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/gui.h"
#include "widgets/help_request.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gmock/gmock.h>

using test_support::child;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The values are positions in "tab_main" and are passed to setCurrentIndex(), so their order has
// to match the order of the tabs.
enum Tab { global_tab, variants_tab, selection_tab, memory_tab, services_tab, signal_settings_tab, options_tab };

class DiagSettings : public testing::Test {
protected:
    // Registers the interface type together with its dialog, so that configure() on an interface
    // from create() opens ZelDialogDiagIfSettings.
    DiagSettings()
    {
        registry.append(ZelDiagIf::type());
        registry.set_settings_dialog(ZelDiagIf::type_key, ZelDialogDiagIfSettings::configure);
        a2l = folder.write("two_modules.a2l", test_support::read_file(ZEL_TEST_DATA_DIR + "/two_modules.a2l"));
    }

    // Creates the interface through the registry from the first group of the text. The
    // configuration is gone when this returns, so the interface must have taken what it needs by
    // then. The result is the general interface type; tests cast it where they need more.
    std::unique_ptr<ZelSignalIf> create(const QString& text)
    {
        PnxConfig config;
        config.parse(text.toStdString());
        return ZelSignalIf::create("Diag", config.first_group(), &host, &host.notification, registry);
    }

    /// An interface on the first module that polls "speed".
    std::unique_ptr<ZelSignalIf> create_on_engine()
    {
        return create(QString("[Diag]\nactive=1\ndb_file_count=1\ndb_file_0=\"%1\"\n"
                              "entity_ref_list=( ( {name}\"speed\" {rate}1000 ) )\n")
                          .arg(a2l));
    }

    // The whole state as text. Two equal texts mean that nothing which is stored has changed.
    static std::string saved(ZelSignalIf& interface)
    {
        PnxConfig config;
        interface.write_configuration(config);
        return config.to_text();
    }

    // Searches all levels and returns the first exact match, or null. Callers use the result
    // directly, so they pass only names that the tree is known to contain.
    static QTreeWidgetItem* item_named(QTreeWidget& tree, const QString& name)
    {
        const auto found = tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // The names below the first top-level item in display order, without the rows that a filter
    // hides. The tree has to be filled, that is, its root item must exist.
    static QStringList shown_entities(QTreeWidget& entities)
    {
        QStringList names;
        const QTreeWidgetItem* root = entities.topLevelItem(0);
        for (int row = 0; row < root->childCount(); ++row) {
            if (!root->child(row)->isHidden())
                names.append(root->child(row)->text(0));
        }
        return names;
    }

    /// The user chooses the second module, adds two temperatures under a filter that hides "speed", puts one on
    /// the raster "slow" and polls the other every 100 ms.
    void choose_gearbox_temperatures(ZelDialogDiagIfSettings& dialog)
    {
        auto& tabs = child<QTabWidget>(dialog, "tab_main");
        tabs.setCurrentIndex(variants_tab);
        auto& groups = child<QTreeWidget>(dialog, "lv_groups");
        // The configuration names no group, so the first module is preselected.
        ASSERT_TRUE(item_named(groups, "Engine")->isSelected());
        // Making the item current also selects it, and the dialog follows with its group.
        groups.setCurrentItem(item_named(groups, "Gearbox"));
        EXPECT_EQ(dialog.group()->name(), "Gearbox");

        tabs.setCurrentIndex(selection_tab);
        auto& entities = child<QTreeWidget>(dialog, "lv_entities");
        child<QLineEdit>(dialog, "le_filter").setText("temp");
        // Applies the filter immediately; typing alone would take effect only after a delay.
        dialog.apply_filter_text();
        EXPECT_THAT(shown_entities(entities), ElementsAre("oil_temp", "clutch_temp"));
        // Adds to the selection without clearing it, so "speed" stays selected although the filter
        // hides it. That is why the table below has three rows.
        for (const char* name : {"oil_temp", "clutch_temp"})
            item_named(entities, name)->setSelected(true);

        tabs.setCurrentIndex(signal_settings_tab);
        auto& table = child<ZelSignalSettingsTable>(dialog, "table_signal_settings");
        ASSERT_EQ(table.rowCount(), 3);
        EXPECT_EQ(table.row_name(0), "speed");
        // An entity that was just added starts with polling at 1000.
        EXPECT_EQ(table.item(1, ZelSignalSettingsTable::rate_column)->text(), "1000");
        table.selectRow(1);
        // The choice is queued before the menu is requested, because the request opens the menu
        // and uses the answer at once. It applies to the selected row.
        prompts.menu_choices = {"slow"};
        emit table.customContextMenuRequested({});
        EXPECT_EQ(table.raster(1), "slow");
        // With a raster the rate has no meaning, so the raster cell spreads over two columns;
        // under polling the span is 1 again.
        EXPECT_EQ(table.columnSpan(1, ZelSignalSettingsTable::raster_column), 2);
        table.selectRow(2);
        prompts.menu_choices = {"100ms"};
        emit table.customContextMenuRequested({});
        // "100ms" is a polling rate of the menu, not a raster: the row keeps no raster and its
        // rate becomes 100.
        EXPECT_EQ(table.raster(2), std::nullopt);
        EXPECT_EQ(table.rate(2), 100);
    }

    ZelSignalIfRegistry registry;
    test_support::FakeHost host;
    test_support::FakePrompts prompts;
    test_support::TempDir folder;
    QString a2l;
};

TEST_F(DiagSettings, ChoosesAVariantAndItsEntitiesAndKeepsThemOnlyAfterOk)
{
    const auto interface = create_on_engine();
    auto& diag = dynamic_cast<ZelDiagIf&>(*interface);
    // Taken before any dialog opens, as the state that Cancel has to restore.
    const std::string before = saved(diag);

    // Cancel leaves everything as it was, the variant included.
    prompts.on_dialog = [&](QDialog& dialog) {
        choose_gearbox_temperatures(dynamic_cast<ZelDialogDiagIfSettings&>(dialog));
        dialog.reject();
    };
    EXPECT_FALSE(diag.configure());
    EXPECT_EQ(saved(diag), before);
    EXPECT_EQ(diag.selected_group()->name(), "Engine");

    prompts.on_dialog = [&](QDialog& dialog) {
        choose_gearbox_temperatures(dynamic_cast<ZelDialogDiagIfSettings&>(dialog));
        auto& tabs = child<QTabWidget>(dialog, "tab_main");
        // Visits all the tabs once more before OK. Besides the pictures, this shows that changing
        // tabs loses none of the choices.
        for (int tab = 0; tab < tabs.count(); ++tab) {
            tabs.setCurrentIndex(tab);
            test_support::screenshot(dialog, "diag_settings_" + QString::number(tab));
        }
        dialog.accept();
    };
    EXPECT_TRUE(diag.configure());
    const std::string after = saved(diag);
    EXPECT_THAT(after, HasSubstr("group_name=\"Gearbox\""));
    // The closing parenthesis directly after the rate proves that no raster was saved for this
    // polled signal.
    EXPECT_THAT(after, HasSubstr("{name}\"speed\" {rate}1000 )"));
    // The rate of 1000 is kept beside the raster, although the signal is measured by event.
    EXPECT_THAT(after, HasSubstr("{name}\"oil_temp\" {rate}1000 {raster}\"slow\""));
    EXPECT_THAT(after, HasSubstr("{name}\"clutch_temp\" {rate}100 )"));

    // The stored configuration brings back the same interface, which polls the second module's address.
    const auto reloaded = create(QString::fromStdString(after));
    // Saving the reloaded interface gives the same text, so nothing is lost or added on the way
    // through the configuration.
    EXPECT_EQ(saved(*reloaded), after);
    const auto* speed = dynamic_cast<const DiagSignal*>(reloaded->signal_list().find("speed"));
    ASSERT_NE(speed, nullptr);
    ASSERT_TRUE(speed->entity_ref() && speed->entity_ref()->entity);
    EXPECT_EQ(speed->entity_ref()->entity->address->to_int(), 0x2000);
    EXPECT_EQ(speed->mode(), ZelSignalMode::polling);
    EXPECT_EQ(dynamic_cast<const DiagSignal*>(reloaded->signal_list().find("oil_temp"))->mode(), ZelSignalMode::event);
}

TEST_F(DiagSettings, PollsTheAddressOfTheChosenVariant)
{
    // The ECU reacts only to requests with 0x7e1, not to the rig's default 0x7e0. Values therefore
    // arrive only if the interface also uses the identifiers of the chosen module.
    test_support::DiagRig rig(test_support::SimulatedEcu::Protocol::xcp_on_can, 0x7e1, 0x7e9);
    rig.load({"two_modules.a2l"});
    rig.measure({{"speed"}});
    // Different contents at the two addresses of "speed": 0x1111 for the first module, 0x1234 for
    // the second. The value received tells which one was polled.
    rig.ecu.write(0x1000, std::vector<uint8_t>{0x11, 0x11});
    rig.ecu.write(0x2000, std::vector<uint8_t>{0x12, 0x34});
    prompts.on_dialog = [&](QDialog& dialog) {
        child<QTabWidget>(dialog, "tab_main").setCurrentIndex(variants_tab);
        auto& groups = child<QTreeWidget>(dialog, "lv_groups");
        groups.setCurrentItem(item_named(groups, "Gearbox"));
        dialog.accept();
    };
    ASSERT_TRUE(ZelDialogDiagIfSettings::configure(rig.diag, nullptr));
    // Only after the dialog, because the recorder looks the signal up by name right now and
    // another variant brings signals of its own.
    auto& speed = rig.record("speed");
    ASSERT_TRUE(rig.start()) << rig.can.host.log().toStdString();
    const auto values = speed.values(1);
    ASSERT_FALSE(values.empty()) << rig.can.host.log().toStdString();
    // The bytes 12 34 are read with the high byte first, giving 0x1234, or 4660; the other order
    // would give 0x3412.
    EXPECT_EQ(values.front().to_double(), 0x1234);
}

TEST_F(DiagSettings, ControlsFollowTheActivationAndTheirCheckBoxes)
{
    ZelDialogDiagIfSettings dialog(nullptr, nullptr);
    auto& ok = child<QPushButton>(dialog, "pb_ok");
    auto& symbol = child<QLineEdit>(dialog, "le_symbol_file");
    auto& script = child<QLineEdit>(dialog, "le_script_file");
    // Both files are missing, yet OK stays available as long as the interface is inactive.
    symbol.setText(folder.filePath("missing.map"));
    script.setText(folder.filePath("missing.sig"));
    EXPECT_TRUE(ok.isEnabled());
    for (const char* name : {"le_symbol_file", "le_script_file", "cb_channel", "te_options", "le_dll_file"})
        EXPECT_FALSE(child<QWidget>(dialog, name).isEnabled()) << name;

    dialog.set_activated(true);
    EXPECT_FALSE(ok.isEnabled());
    // An empty field is acceptable, but the missing script still blocks OK. It is released only
    // when each field is either empty or names an existing file.
    symbol.clear();
    EXPECT_FALSE(ok.isEnabled());
    script.setText(folder.write("s.sig", ""));
    EXPECT_TRUE(ok.isEnabled());
    EXPECT_TRUE(dialog.settings_form_is_activated());

    // Each of these waits for its check box, also while the interface is active.
    for (const auto& [box, field] : {std::pair{"cb_seed_key", "le_dll_file"},
                                     {"cb_generate_output_files", "le_dbc_file"},
                                     {"cb_generate_output_files", "pb_select_gen_suppl"}}) {
        SCOPED_TRACE(field);
        EXPECT_FALSE(child<QWidget>(dialog, field).isEnabled());
        child<QCheckBox>(dialog, box).click();
        EXPECT_TRUE(child<QWidget>(dialog, field).isEnabled());
        // Clicks the box off again, because "cb_generate_output_files" occurs twice and the next
        // round expects its field to be disabled.
        child<QCheckBox>(dialog, box).click();
    }

    auto& reconnect = child<QLineEdit>(dialog, "le_reconnect_time");
    EXPECT_FALSE(reconnect.isEnabled());
    dialog.set_fail_action(ZelFailAction::reconnect);
    EXPECT_TRUE(reconnect.isEnabled());
    // A number outside the known actions falls back to stopping the measurement, which also
    // disables the reconnect time again.
    dialog.set_fail_action(ZelFailAction(7));
    EXPECT_EQ(dialog.fail_action(), ZelFailAction::stop_measurement);
    EXPECT_FALSE(reconnect.isEnabled());
    // Empty text gives the default of 10 seconds, and 0 is raised to the minimum of 1.
    for (const auto& [text, seconds] : {std::pair{"", 10}, {"0", 1}, {"25", 25}}) {
        reconnect.setText(text);
        EXPECT_EQ(dialog.reconnect_time(), seconds) << text;
    }
}

TEST_F(DiagSettings, OutputFilesKeepAKnownExtensionAndGetTheirOwnOtherwise)
{
    ZelDialogDiagIfSettings dialog(nullptr, nullptr);
    dialog.set_activated(true);
    child<QCheckBox>(dialog, "cb_generate_output_files").click();
    const struct {
        const char* button;
        const char* field;
        const char* chosen;
        const char* shown;
    } cases[] = {
        {"pb_select_dbc", "le_dbc_file", "/o/BUS.DBC", "/o/BUS.DBC"},
        {"pb_select_dbc", "le_dbc_file", "/o/bus", "/o/bus.dbc"},
        {"pb_select_gen_script", "le_gen_script_file", "/o/table.txt", "/o/table.txt"},
        {"pb_select_gen_script", "le_gen_script_file", "/o/table", "/o/table.sig"},
        {"pb_select_gen_suppl", "le_gen_suppl_file", "/o/more.suppl", "/o/more.suppl"},
        {"pb_select_gen_suppl", "le_gen_suppl_file", "/o/more", "/o/more.sup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The answer to the file chooser that the click opens; it is set anew in each round.
        prompts.files = {{c.chosen}};
        child<QAbstractButton>(dialog, c.button).click();
        EXPECT_EQ(child<QLineEdit>(dialog, c.field).text(), c.shown);
    }
    EXPECT_EQ(prompts.file_prompts.back().mode, FilePrompt::Mode::save_file);
}

TEST_F(DiagSettings, ReadsTheDescriptionFilesAgainOnlyWhenAnotherTabFollowsAChangeOfTheirList)
{
    const auto interface = create_on_engine();
    auto& diag = dynamic_cast<ZelDiagIf&>(*interface);
    ZelDialogDiagIfSettings dialog(nullptr, &diag);
    // The dialog starts on the interface's own description set instead of reading the files again,
    // as the equal pointers show.
    dialog.show_settings(diag.settings(), diag.description_set(), &diag.entity_refs());
    EXPECT_EQ(dialog.description_set(), diag.description_set());
    // The same path is already listed: it is not added twice and does not count as a change.
    dialog.add_description_file(a2l);
    EXPECT_EQ(dialog.settings_form_description_file_count(), 1);
    EXPECT_FALSE(dialog.db_file_list_changed());

    prompts.menu_choices = {"Clear"};
    child<QAbstractButton>(dialog, "pb_popup_db").click();
    EXPECT_TRUE(dialog.db_file_list_changed());
    auto& tabs = child<QTabWidget>(dialog, "tab_main");
    // Leaving for this tab triggers the reading. The list is empty by now, so there is no
    // description set at all.
    tabs.setCurrentIndex(selection_tab);
    EXPECT_EQ(dialog.description_set(), nullptr);
    auto& entities = child<QTreeWidget>(dialog, "lv_entities");
    ASSERT_EQ(entities.topLevelItemCount(), 1);
    const QTreeWidgetItem& root = *entities.topLevelItem(0);
    EXPECT_EQ(root.text(0), "Measurements");
    // The reference is listed although no description defines it, so clearing the files does not
    // silently drop the selection.
    ASSERT_EQ(root.childCount(), 1);
    EXPECT_EQ(root.child(0)->text(0), "speed");
    EXPECT_TRUE(root.child(0)->isSelected());
    test_support::screenshot(dialog, "diag_settings_unresolved");

    // A file that cannot be read ends the reading: the files behind it stay unread.
    const QString broken = folder.write("broken.a2l", "ASAP2_VERSION 1 61\n/begin PROJECT P \"\" /begin MODULE\n");
    // One inner list for each file chooser: the first click adds the broken file, the second the
    // good one behind it.
    prompts.files = {{broken}, {a2l}};
    child<QAbstractButton>(dialog, "pb_select_db_file").click();
    child<QAbstractButton>(dialog, "pb_select_db_file").click();
    EXPECT_EQ(dialog.settings_form_description_file_count(), 2);
    // The tab with the file list itself does not trigger the reading, so the change is still
    // pending; the next tab settles it.
    tabs.setCurrentIndex(global_tab);
    EXPECT_TRUE(dialog.db_file_list_changed());
    tabs.setCurrentIndex(variants_tab);
    EXPECT_FALSE(dialog.db_file_list_changed());
    // The set is now one that the dialog has read itself, no longer the one borrowed from the
    // interface.
    ASSERT_TRUE(dialog.owns_description_set());
    EXPECT_EQ(dialog.description_set()->workspace->find_layer_by_name("Engine"), nullptr);

    // With the broken file in row 0 removed, the good one is read on the next change of tab and
    // the first module is chosen again.
    prompts.menu_choices = {"Remove Item"};
    child<QListWidget>(dialog, "lb_db_files").setCurrentRow(0);
    child<QAbstractButton>(dialog, "pb_popup_db").click();
    tabs.setCurrentIndex(memory_tab);
    EXPECT_EQ(dialog.group()->name(), "Engine");
    EXPECT_EQ(child<QTreeWidget>(dialog, "lv_memory_list").topLevelItem(0)->text(1), "1000H  ");
    // After OK the interface takes the set that the dialog read, and for the same files the variant of that name.
    EXPECT_EQ(dialog.settings().description_set.get(), dialog.description_set());
    tabs.setCurrentIndex(variants_tab);
    auto& groups = child<QTreeWidget>(dialog, "lv_groups");
    groups.setCurrentItem(item_named(groups, "Gearbox"));
    // The list matches the interface's files once more, so the group comes from the interface's
    // own set and not from the equally named layer in the dialog's set.
    EXPECT_EQ(dialog.settings().group.get(), diag.description_set()->workspace->find_layer_by_name("Gearbox"));
}

TEST_F(DiagSettings, ListsMeasurementsAndValuesAndFiltersByNameAndDescription)
{
    // Without a db_file_count the first file is still read. The second reference names a curve,
    // which can be stored but is not offered in the list.
    const auto interface = create(QString("[Diag]\ndb_file_0=\"%1\"\ngroup_name=\"Gearbox\"\n"
                                          "entity_ref_list=( ( {name}\"speed\" ) ( {name}\"shift_curve\" ) )\n")
                                      .arg(a2l));
    auto& diag = dynamic_cast<ZelDiagIf&>(*interface);
    ZelDialogDiagIfSettings dialog(nullptr, &diag);
    dialog.show_settings(diag.settings(), diag.description_set(), &diag.entity_refs());
    child<QTabWidget>(dialog, "tab_main").setCurrentIndex(selection_tab);
    auto& entities = child<QTreeWidget>(dialog, "lv_entities");
    EXPECT_THAT(shown_entities(entities), ElementsAre("speed", "oil_temp", "clutch_temp", "gear", "shift_point"));
    // The columns behind the name: address in hexadecimal, size in bits, type with byte order, and
    // description.
    const auto texts = [&](const char* name) {
        const QTreeWidgetItem* item = item_named(entities, name);
        return QStringList{item->text(1), item->text(2), item->text(3), item->text(4)};
    };
    EXPECT_THAT(texts("clutch_temp"), ElementsAre("1.2004", "16", "Int/BE", "Clutch temperature"));
    EXPECT_THAT(texts("shift_point"), ElementsAre("2010", "16", "UInt/BE", "Shift point"));

    // The filter follows the text a second later; it is case-sensitive and looks at the description too.
    child<QLineEdit>(dialog, "le_filter").setText("Temp");
    // Still all five, because the typed filter has not been applied yet.
    EXPECT_EQ(shown_entities(entities).size(), 5);
    // Only "gear" is left, through its description. "oil_temp" and "Clutch temperature" contain
    // "temp" in lower case only and do not match "Temp".
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown_entities(entities) == QStringList{"gear"}; }, 5000));
    // Shows the selected entities and clears the filter, so that the two do not restrict the list
    // together.
    child<QPushButton>(dialog, "pb_show_selected").click();
    EXPECT_TRUE(child<QLineEdit>(dialog, "le_filter").text().isEmpty());
    EXPECT_THAT(shown_entities(entities), ElementsAre("speed"));
    child<QPushButton>(dialog, "pb_show_all").click();
    EXPECT_EQ(shown_entities(entities).size(), 5);
    // Filtering hides rows but must not be mistaken for a change of the selection.
    EXPECT_FALSE(dialog.entity_ref_list_modified());

    // Deselecting an entity removes its reference; the reference to the curve, which is not listed, stays.
    item_named(entities, "speed")->setSelected(false);
    ASSERT_EQ(dialog.entity_ref_list()->count(), 1);
    EXPECT_EQ(dialog.entity_ref_list()->first_element()->name(), "shift_curve");
    // The interface still has both references: the dialog edits a copy until OK.
    EXPECT_EQ(diag.entity_refs().count(), 2);
}

TEST_F(DiagSettings, ClicksUnderAFilterKeepTheHiddenSelection)
{
    const auto interface = create(QString("[Diag]\ndb_file_0=\"%1\"\ngroup_name=\"Gearbox\"\n"
                                          "entity_ref_list=( ( {name}\"speed\" ) )\n")
                                      .arg(a2l));
    auto& diag = dynamic_cast<ZelDiagIf&>(*interface);
    ZelDialogDiagIfSettings dialog(nullptr, &diag);
    dialog.show_settings(diag.settings(), diag.description_set(), &diag.entity_refs());
    // The dialog has to be visible, since the mouse clicks below need items that are laid out and
    // have a position.
    dialog.show();
    child<QTabWidget>(dialog, "tab_main").setCurrentIndex(selection_tab);
    auto& entities = child<QTreeWidget>(dialog, "lv_entities");
    child<QLineEdit>(dialog, "le_filter").setText("temp");
    dialog.apply_filter_text();
    ASSERT_THAT(shown_entities(entities), ElementsAre("oil_temp", "clutch_temp"));

    // Plain clicks and "select all" act on the shown entities only: "speed", hidden by the filter, stays selected.
    const auto click = [&](const char* name) {
        const QRect rect = entities.visualItemRect(item_named(entities, name));
        QTest::mouseClick(entities.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    };
    // A plain click toggles one entity. The clicks select oil_temp and clutch_temp, then drop
    // oil_temp; Ctrl+A selects both again, and the last click drops oil_temp. Of the shown
    // entities clutch_temp remains.
    click("oil_temp");
    click("clutch_temp");
    click("oil_temp");
    QTest::keyClick(&entities, Qt::Key_A, Qt::ControlModifier);
    click("oil_temp");
    QStringList names;
    for (const PhEntityRef* reference : *dialog.entity_ref_list())
        names.append(QString::fromUtf8(reference->name().c_str()));
    // "speed" was never visible during the clicks, and neither they nor Ctrl+A removed it.
    EXPECT_THAT(names, ElementsAre("speed", "clutch_temp"));
}

TEST_F(DiagSettings, RasterCellsOfferPollingAndTheProtocolsRasters)
{
    // Three different rows: an entity with a known raster, an entity that no module defines, and
    // one whose raster is unknown as well.
    const auto interface = create(QString("[Diag]\ndb_file_0=\"%1\"\nentity_ref_list=( ( {name}\"speed\" {rate}50 "
                                          "{raster}\"10ms\" ) ( {name}\"ghost\" {rate}1000 ) ( {name}\"nope\" "
                                          "{raster}\"none such\" ) )\n")
                                      .arg(a2l));
    auto& diag = dynamic_cast<ZelDiagIf&>(*interface);
    prompts.on_dialog = [&](QDialog& dialog) {
        auto& settings = dynamic_cast<ZelDialogDiagIfSettings&>(dialog);
        child<QTabWidget>(dialog, "tab_main").setCurrentIndex(signal_settings_tab);
        auto& table = child<ZelSignalSettingsTable>(dialog, "table_signal_settings");
        ASSERT_EQ(table.rowCount(), 3);
        EXPECT_EQ(table.item(0, ZelSignalSettingsTable::raster_column)->text(), "10ms");
        EXPECT_EQ(table.columnSpan(0, ZelSignalSettingsTable::raster_column), 2);
        // The icon marks an entity that the description does not contain: "speed" has none,
        // "ghost" has one and no description text.
        EXPECT_TRUE(table.item(0, ZelSignalSettingsTable::name_column)->icon().isNull());
        EXPECT_FALSE(table.item(1, ZelSignalSettingsTable::name_column)->icon().isNull());
        EXPECT_EQ(table.item(1, ZelSignalSettingsTable::description_column)->text(), "");
        // An unknown raster name is shown as stored and survives OK unchanged.
        EXPECT_EQ(table.item(2, ZelSignalSettingsTable::raster_column)->text(), "none such");

        table.setCurrentCell(0, ZelSignalSettingsTable::raster_column);
        table.editItem(table.item(0, ZelSignalSettingsTable::raster_column));
        // The editor exists only once editing has begun, so it is looked up after editItem().
        auto& editor = child<QComboBox>(table, "combo_raster");
        test_support::screenshot(dialog, "diag_settings_raster_editor");
        ASSERT_EQ(editor.count(), 2);
        EXPECT_EQ(editor.itemText(1), "10ms");
        EXPECT_EQ(editor.currentIndex(), 1);
        editor.setCurrentIndex(0);
        // Setting the index in code does not emit activated(), which Qt reserves for the user's
        // choice, so the test emits it itself.
        emit editor.activated(0);
        EXPECT_EQ(table.item(0, ZelSignalSettingsTable::raster_column)->text(), "POLLING");
        EXPECT_EQ(table.columnSpan(0, ZelSignalSettingsTable::raster_column), 1);
        // The rate of 50 was kept while the raster covered its cell and reappears with polling.
        EXPECT_EQ(table.item(0, ZelSignalSettingsTable::rate_column)->text(), "50");

        // Text that is not a number becomes rate 0. It reaches the dialog's copy at once, while
        // the interface keeps 1000 until the dialog is accepted.
        table.item(1, ZelSignalSettingsTable::rate_column)->setText("fast");
        EXPECT_EQ(settings.entity_ref_list()->find("ghost")->rate->to_int(), 0);
        EXPECT_EQ(diag.entity_refs().find("ghost")->rate->to_int(), 1000);
        dialog.accept();
    };
    EXPECT_TRUE(diag.configure());
    // "speed" has lost its raster, "ghost" has the new rate, and "nope", stored without a rate, is
    // written with the default of 1000.
    EXPECT_THAT(saved(diag), HasSubstr("( {name}\"speed\" {rate}50 ) ( {name}\"ghost\" {rate}0 ) ( {name}\"nope\" "
                                       "{rate}1000 {raster}\"none such\" )"));
}

TEST_F(DiagSettings, OffersTheCanAndUdpInterfacesByPosition)
{
    // With no interface to choose from, the list is empty and the channel name is an empty text
    // rather than an error.
    ZelDialogDiagIfSettings none(nullptr, nullptr);
    EXPECT_EQ(child<QComboBox>(none, "cb_channel").count(), 0);
    EXPECT_EQ(none.channel_name(), "");

    test_support::FakeInterface can(host, "CAN");
    test_support::FakeInterface serial(host, "Serial");
    test_support::FakeInterface udp(host, "Udp");
    // Built after the three interfaces, of which only the CAN and the UDP one are offered; the
    // serial one is left out.
    ZelDialogDiagIfSettings dialog(nullptr, nullptr);
    EXPECT_EQ(child<QComboBox>(dialog, "cb_channel").count(), 2);
    dialog.set_channel_name(udp.name());
    EXPECT_EQ(dialog.channel_name(), udp.name());
    // An unknown name leaves the previous choice in place instead of clearing it.
    dialog.set_channel_name("CAN99");
    EXPECT_EQ(dialog.channel_name(), udp.name());
}

TEST_F(DiagSettings, EditStartsTheEditorOnTheAbsolutePathOfAMapFileOrADescription)
{
    // Records the commands instead of starting them, so it has to exist before the first "Edit".
    test_support::FakeCommands commands;
    ZelDialogDiagIfSettings dialog(nullptr, nullptr);
    dialog.set_activated(true);
    child<QLineEdit>(dialog, "le_symbol_file").setText("build/ECU.MAP");
    dialog.add_description_file("ecu.a2l");
    // One answer for each of the two menus opened below, in this order.
    prompts.menu_choices = {"Edit", "Edit"};
    child<QAbstractButton>(dialog, "pb_popup_symbol").click();
    child<QAbstractButton>(dialog, "pb_popup_db").click();
    const QString editor = application_directory() + "/tva";
    ASSERT_EQ(commands.recorded.size(), 2u);
    // The relative name is resolved against the current directory before it is handed to the
    // editor, and the capital extension .MAP is accepted too.
    EXPECT_EQ(commands.recorded[0], (QStringList{editor, QDir::current().absoluteFilePath("build/ECU.MAP")}));
    EXPECT_EQ(commands.recorded[1], (QStringList{editor, QDir::current().absoluteFilePath("ecu.a2l")}));
}

TEST_F(DiagSettings, TheListsRightClickMenuRewritesTheHitEntryWithoutCountingAsAChange)
{
    ZelDialogDiagIfSettings dialog(nullptr, nullptr);
    dialog.set_activated(true);
    const QString absolute = QDir::current().absoluteFilePath("ecu.a2l");
    dialog.add_description_file(absolute);
    dialog.add_description_file("other.odx");
    // Adding the two files counted as a change; resetting it lets the later check see only what
    // the menu does.
    dialog.reset_db_file_list_changed();
    auto& list = child<QListWidget>(dialog, "lb_db_files");
    // A fixed size makes sure that free space remains below the two entries, which the last click
    // needs.
    list.resize(400, 200);
    const QPoint first = list.visualItemRect(list.item(0)).center();

    prompts.menu_choices = {"Make relative path", "Make absolute path"};
    // The position decides which entry is rewritten; no row was selected before.
    emit list.customContextMenuRequested(first);
    EXPECT_EQ(dialog.settings_form_description_file(0), "ecu.a2l");
    emit list.customContextMenuRequested(first);
    EXPECT_EQ(dialog.settings_form_description_file(0), absolute);
    EXPECT_EQ(dialog.settings_form_description_file(1), "other.odx");
    EXPECT_FALSE(dialog.db_file_list_changed());

    // Beside the entries only "Clear" is offered.
    prompts.menu_choices = {"Clear"};
    // Five pixels above the lower edge, where no entry lies. Unlike rewriting a path, clearing
    // does count as a change.
    emit list.customContextMenuRequested(QPoint(5, list.viewport()->height() - 5));
    EXPECT_EQ(dialog.settings_form_description_file_count(), 0);
    EXPECT_TRUE(dialog.db_file_list_changed());
}

TEST_F(DiagSettings, HelpComesWithTheButtonAndWithF1)
{
    QStringList pages;
    // The handler is global and refers to the local list, so it has to be taken back before the
    // test ends.
    set_help_handler([&](const QString& page) { pages.append(page); });
    ZelDialogDiagIfSettings dialog(nullptr, nullptr);
    EXPECT_FALSE(dialog.windowIcon().isNull());
    child<QPushButton>(dialog, "pb_help").click();
    QTest::keyClick(&dialog, Qt::Key_F1);
    set_help_handler({});
    // Two entries, one for the button and one for F1, both naming the same page.
    EXPECT_THAT(pages, ElementsAre("DiagIfSettingsDialog", "DiagIfSettingsDialog"));
}

} // namespace
