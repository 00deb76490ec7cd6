#include "config/config.h"
#include "diag/diag_signal.h"
#include "diag/dialogs/dialog_diag_if_settings.h"
#include "diag/dialogs/signal_settings_table.h"
#include "interfaces/signal_list.h"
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

enum Tab { global_tab, variants_tab, selection_tab, memory_tab, services_tab, signal_settings_tab, options_tab };

class DiagSettings : public testing::Test {
protected:
    DiagSettings()
    {
        registry.append(ZelDiagIf::type());
        registry.set_settings_dialog(ZelDiagIf::type_key, ZelDialogDiagIfSettings::configure);
        a2l = folder.write("two_modules.a2l", test_support::read_file(ZEL_TEST_DATA_DIR + "/two_modules.a2l"));
    }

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

    static std::string saved(ZelSignalIf& interface)
    {
        PnxConfig config;
        interface.write_configuration(config);
        return config.to_text();
    }

    static QTreeWidgetItem* item_named(QTreeWidget& tree, const QString& name)
    {
        const auto found = tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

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
        ASSERT_TRUE(item_named(groups, "Engine")->isSelected());
        groups.setCurrentItem(item_named(groups, "Gearbox"));
        EXPECT_EQ(dialog.group()->name(), "Gearbox");

        tabs.setCurrentIndex(selection_tab);
        auto& entities = child<QTreeWidget>(dialog, "lv_entities");
        child<QLineEdit>(dialog, "le_filter").setText("temp");
        dialog.apply_filter_text();
        EXPECT_THAT(shown_entities(entities), ElementsAre("oil_temp", "clutch_temp"));
        for (const char* name : {"oil_temp", "clutch_temp"})
            item_named(entities, name)->setSelected(true);

        tabs.setCurrentIndex(signal_settings_tab);
        auto& table = child<ZelSignalSettingsTable>(dialog, "table_signal_settings");
        ASSERT_EQ(table.rowCount(), 3);
        EXPECT_EQ(table.row_name(0), "speed");
        EXPECT_EQ(table.item(1, ZelSignalSettingsTable::rate_column)->text(), "1000");
        table.selectRow(1);
        prompts.menu_choices = {"slow"};
        emit table.customContextMenuRequested({});
        EXPECT_EQ(table.raster(1), "slow");
        EXPECT_EQ(table.columnSpan(1, ZelSignalSettingsTable::raster_column), 2);
        table.selectRow(2);
        prompts.menu_choices = {"100ms"};
        emit table.customContextMenuRequested({});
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
        for (int tab = 0; tab < tabs.count(); ++tab) {
            tabs.setCurrentIndex(tab);
            test_support::screenshot(dialog, "diag_settings_" + QString::number(tab));
        }
        dialog.accept();
    };
    EXPECT_TRUE(diag.configure());
    const std::string after = saved(diag);
    EXPECT_THAT(after, HasSubstr("group_name=\"Gearbox\""));
    EXPECT_THAT(after, HasSubstr("{name}\"speed\" {rate}1000 )"));
    EXPECT_THAT(after, HasSubstr("{name}\"oil_temp\" {rate}1000 {raster}\"slow\""));
    EXPECT_THAT(after, HasSubstr("{name}\"clutch_temp\" {rate}100 )"));

    // The stored configuration brings back the same interface, which polls the second module's address.
    const auto reloaded = create(QString::fromStdString(after));
    EXPECT_EQ(saved(*reloaded), after);
    const auto* speed = dynamic_cast<const DiagSignal*>(reloaded->signal_list().find("speed"));
    ASSERT_NE(speed, nullptr);
    ASSERT_TRUE(speed->entity_ref() && speed->entity_ref()->entity);
    EXPECT_EQ(speed->entity_ref()->entity->address->to_int(), 0x2000);
    EXPECT_EQ(speed->mode(), ZelSignalMode::polling);
    EXPECT_EQ(dynamic_cast<const DiagSignal*>(reloaded->signal_list().find("oil_temp"))->mode(), ZelSignalMode::event);
}

} // namespace
