#include "config/config.h"
#include "ecudesc/fibex/reader.h"
#include "flexray/dialogs/dialog_fr_settings.h"
#include "support/descriptions.h"
#include "support/fake_prompts.h"
#include "support/flexray_rig.h"
#include "support/gui.h"

#include <QInputDialog>
#include <QListWidget>
#include <QTabWidget>

#include <gmock/gmock.h>

using namespace test_support;
using test_support::child;
using testing::ElementsAre;

namespace {

class FlexRayDialog : public testing::Test {
protected:
    FlexRayDialog() { rig.registry.set_settings_dialog(ZelFrIf::type_key, ZelDialogFrSettings::configure); }

    /// Lets `work` stand in for the user, who then presses OK.
    bool configure(ZelFrIf& interface, const std::function<void(ZelDialogFrSettings&)>& work)
    {
        prompts.on_dialog = [&](QDialog& dialog) {
            if (auto* question = qobject_cast<QInputDialog*>(&dialog)) {
                question->setIntValue(typed_id);
                return question->accept();
            }
            auto& settings = static_cast<ZelDialogFrSettings&>(dialog);
            work(settings);
            child<QAbstractButton>(settings, "pb_ok").click();
        };
        return interface.configure();
    }

    static std::string saved(ZelFrIf& interface)
    {
        PnxConfig config;
        interface.write_configuration(config);
        return config.to_text();
    }

    FlexRayRig rig;
    FakePrompts prompts;
    int typed_id = 0;
};

} // namespace

TEST_F(FlexRayDialog, EnablesWhatTheChosenSourcesUse)
{
    ZelFrIf& flexray = rig.add({.adjust = [](FrSettings& settings) { settings.active = false; }});
    ZelDialogFrSettings dialog(flexray);
    EXPECT_THAT(child<QComboBox>(dialog, "cb_channel").count(), 2);
    EXPECT_EQ(child<QLineEdit>(dialog, "le_std_bits").text(), "xxx xxxx xxxx");
    EXPECT_FALSE(dialog.windowIcon().pixmap(16).isNull());

    EXPECT_FALSE(child<QComboBox>(dialog, "cb_channel").isEnabled() ||
                 child<QAbstractButton>(dialog, "rb_cluster_fibex").isEnabled() ||
                 child<QWidget>(dialog, "gb_std").isEnabled());
    EXPECT_TRUE(child<QAbstractButton>(dialog, "cb_activate").isEnabled() &&
                child<QAbstractButton>(dialog, "pb_ok").isEnabled() &&
                child<QAbstractButton>(dialog, "pb_help").isEnabled());

    child<QAbstractButton>(dialog, "cb_activate").click();
    EXPECT_TRUE(child<QAbstractButton>(dialog, "rb_cluster_properties").isEnabled() &&
                child<QWidget>(dialog, "property_table_cluster").isEnabled());
    EXPECT_FALSE(child<QComboBox>(dialog, "combo_cluster_fibex").isEnabled() ||
                 child<QLineEdit>(dialog, "le_chi_file").isEnabled());
    child<QAbstractButton>(dialog, "rb_cluster_fibex").click();
    EXPECT_TRUE(child<QAbstractButton>(dialog, "rb_cluster_fibex").isChecked() &&
                !child<QAbstractButton>(dialog, "rb_cluster_properties").isChecked());
    EXPECT_TRUE(child<QComboBox>(dialog, "combo_cluster_fibex").isEnabled() &&
                !child<QWidget>(dialog, "property_table_cluster").isEnabled());

    child<QAbstractButton>(dialog, "cb_use_chi").click();
    EXPECT_FALSE(child<QAbstractButton>(dialog, "rb_cluster_fibex").isEnabled() ||
                 child<QComboBox>(dialog, "combo_cluster_fibex").isEnabled() ||
                 child<QWidget>(dialog, "property_table_controller").isEnabled());
    EXPECT_TRUE(child<QLineEdit>(dialog, "le_chi_file").isEnabled() &&
                child<QAbstractButton>(dialog, "pb_select_chi").isEnabled() &&
                child<QAbstractButton>(dialog, "pb_popup_chi").isEnabled());

    child<QAbstractButton>(dialog, "cb_monitoring").click();
    EXPECT_FALSE(child<QAbstractButton>(dialog, "cb_coldstart").isEnabled() ||
                 child<QAbstractButton>(dialog, "cb_wakeup").isEnabled());

    child<QLineEdit>(dialog, "le_std_bits").setText("1xx xxxx xxxx");
    EXPECT_EQ(child<QLineEdit>(dialog, "le_std_code").text(), "400");
    EXPECT_EQ(child<QLineEdit>(dialog, "le_std_mask").text(), "400");
    child<QLineEdit>(dialog, "le_std_mask").setText("");
    EXPECT_FALSE(child<QAbstractButton>(dialog, "pb_ok").isEnabled());
    child<QAbstractButton>(dialog, "cb_std_block_all").click();
    EXPECT_TRUE(child<QAbstractButton>(dialog, "pb_ok").isEnabled());

    dialog.resize(dialog.sizeHint().expandedTo({595, 442}));
    auto& tabs = child<QTabWidget>(dialog, "tab_settings");
    for (int tab = tabs.count() - 1; tab >= 0; --tab) {
        tabs.setCurrentIndex(tab);
        screenshot(dialog, "flexray_settings" + QString::number(tab));
    }
}

TEST_F(FlexRayDialog, OffersTheChannelsOfEachFlexRayClusterAndTheirControllers)
{
    LoadedDescription<FbxReader> description(
        read_file(QDir::cleanPath(ZEL_TEST_DATA_DIR + "/../../data/cluster.fibex")), "cluster.fibex");
    ASSERT_EQ(description.result, 0);
    description.workspace.resolve();
    rig.host.workspace = &description.workspace;
    ZelFrIf& flexray = rig.add();

    prompts.menu_choices = {"A", "A"};
    EXPECT_TRUE(configure(flexray, [](ZelDialogFrSettings& dialog) {
        EXPECT_EQ(child<QComboBox>(dialog, "combo_cluster_fibex").currentText(), "P::Chassis");
        EXPECT_EQ(child<QComboBox>(dialog, "combo_controller_fibex").currentText(), "P::Gateway::Cc");
        child<QAbstractButton>(dialog, "pb_popup_candb").click();
        child<QAbstractButton>(dialog, "pb_popup_candb").click(); // the same reference again selects the entry
        EXPECT_EQ(child<QListWidget>(dialog, "lb_candb_files").count(), 1);
        child<QAbstractButton>(dialog, "rb_cluster_fibex").click();
    }));
    const FrSettings settings = flexray.settings();
    EXPECT_EQ(settings.description_files, QStringList{"fibex://P::A"});
    EXPECT_TRUE(settings.use_cluster_fibex && !settings.use_controller_fibex);
    EXPECT_EQ(settings.fibex_cluster_name, "P::Chassis");
    EXPECT_EQ(settings.fibex_controller_name, "");
}

TEST_F(FlexRayDialog, ChangesNothingWhenOnlyConfirmed)
{
    ZelFrIf& flexray = rig.add({.adjust = [&](FrSettings& settings) {
        settings.channel = "FlexCard #2";
        settings.filter = {.code = 0x100, .mask = 0x7ff};
        settings.controller_parameters.find("MICROTICK")->double_value = 0.0125;
    }});
    const std::string before = saved(flexray);
    EXPECT_FALSE(configure(flexray, [](ZelDialogFrSettings&) {})); // nothing to save
    EXPECT_EQ(saved(flexray), before);

    typed_id = 0x101;
    configure(flexray, [](ZelDialogFrSettings& dialog) {
        child<QAbstractButton>(dialog, "rb_cluster_fibex").click();
        child<QAbstractButton>(dialog, "pb_std_extend").click();
        EXPECT_EQ(child<QLineEdit>(dialog, "le_std_bits").text(), "001 0000 000x");
    });
    const FrSettings settings = flexray.settings();
    EXPECT_EQ(settings.filter.code, 0x100u);
    EXPECT_EQ(settings.filter.mask, 0x7feu);
    EXPECT_TRUE(settings.use_cluster_fibex && !settings.use_controller_fibex);
    EXPECT_EQ(settings.controller_parameters.find("MICROTICK")->double_value, 0.0125);
}
