/*
 * Drives the CAN and LIN settings dialogs, the trace filter dialog and the hardware table through
 * their named widgets, then checks the settings that come out. Modal dialogs are answered by a
 * handler in the fake prompts: a test sets it, starts the dialog, and the handler fills in the
 * widgets and presses the closing button from inside that call. The trace filter dialog is used
 * directly instead, with filter lists loaded into it and stored back. The rig holds the
 * interfaces, and its registry must know the dialogs before one is configured.
 */
#include "can/dialogs/can_dialogs.h"
#include "can/dialogs/dialog_hardware_settings.h"
#include "can/dialogs/dialog_trace_filters.h"
#include "can/id_filter_list.h"
#include "can/providers/hw_provider.h"
#include "config/config.h"
#include "support/can_rig.h"
#include "support/fake_prompts.h"
#include "support/gui.h"

#include <QInputDialog>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using test_support::child;
using testing::ElementsAre;

namespace {

// The second identifier carries bit 31, the DBC mark of an extended one: 2147484433 is 0x80000000
// + 0x311. So Engine is standard 0x200 and Brakes is extended 0x311.
constexpr char database[] = "BO_ 512 Engine: 8 ECU\nBO_ 2147484433 Brakes: 8 ECU\n";

void click(const QDialog& dialog, const char* name)
{
    child<QAbstractButton>(dialog, name).click();
}

bool is_checked(const QDialog& dialog, const char* name)
{
    return child<QAbstractButton>(dialog, name).isChecked();
}

// Goes from the last tab to the first, so that the dialog is left on its first tab.
void screenshot_tabs(QDialog& dialog, const QString& name)
{
    auto& tabs = child<QTabWidget>(dialog);
    for (int tab = tabs.count() - 1; tab >= 0; --tab) {
        tabs.setCurrentIndex(tab);
        test_support::screenshot(dialog, name + QString::number(tab));
    }
}

class CanDialogs : public testing::Test {
protected:
    CanDialogs() { register_can_dialogs(rig.registry); }

    /// Lets `work` stand in for the user, who then presses the button.
    bool configure(ZelCanIf& interface, const std::function<void(QDialog&)>& work, const char* button = "pb_ok")
    {
        // The handler refers to the arguments of this call, so it is good only while configure()
        // runs.
        prompts.on_dialog = [&](QDialog& dialog) {
            // A question for a number can open on top of the dialog while `work` runs. It is
            // answered here with typed_id and must not reach `work`, which expects the widgets of
            // the settings dialog.
            if (auto* question = qobject_cast<QInputDialog*>(&dialog)) {
                question->setIntValue(typed_id);
                return question->accept();
            }
            work(dialog);
            click(dialog, button);
        };
        return interface.configure();
    }

    // Passes the settings through their text form into a new interface. The one given is removed,
    // so the caller must go on with the returned reference and keep copies of what it wants to
    // compare.
    ZelCanIf& saved_and_loaded(ZelCanIf& interface)
    {
        PnxConfig written;
        interface.write_configuration(written);
        // Read before the removal, as the interface is gone when the name is needed for the group
        // and the new interface.
        const QString type = interface.type_name();
        rig.remove(interface);
        PnxConfig read;
        read.parse(written.to_text());
        return rig.create(type, read.get_group(type));
    }

    test_support::CanRig rig;
    test_support::FakePrompts prompts;
    int typed_id = 0;
};

TEST_F(CanDialogs, TraceFiltersAreAddedByNumberAndNameAndMerged)
{
    ZelDialogTraceFilters dialog;
    CanIdFilterList standard(false);
    CanIdFilterList extended(true);
    dialog.load_filters(standard, extended);
    dialog.fill_message_lists(rig.add({.database = database}));
    // Storing reports whether anything changed, and so far nothing has.
    EXPECT_FALSE(dialog.store_filters(standard, extended));

    const auto add_range = [&](const char* start, const char* end) {
        child<QComboBox>(dialog, "cb_std_start_id").setEditText(start);
        child<QComboBox>(dialog, "cb_std_end_id").setEditText(end);
        click(dialog, "pb_std_add_range");
    };
    add_range("Engine", "Engine");
    add_range("0x100", "0x110");
    // Takes both notations and a reversed pair: 120h is 0x120 and decimal 264 is 0x108, which
    // makes the range 0x108 to 0x120.
    add_range("120h", "264");
    // This range is there to be deleted again, and none of it may show up in the result.
    add_range("5", "9");
    click(dialog, "pb_std_delete");
    // Each of these ends is refused with a message: nothing, hex digits without a mark, a value
    // above the 11-bit limit 0x7ff, a negative one, and a name that belongs to an extended
    // message.
    for (const char* wrong : {"", "1f", "0x800", "-1", "Brakes"})
        add_range("1", wrong);
    EXPECT_EQ(prompts.messages.size(), 5U);
    // 0x100 to 0x110 and 0x108 to 0x120 overlap and become 0x100 to 0x120, while 0x200 stays apart
    // as the second row.
    click(dialog, "pb_std_optimize");
    click(dialog, "rb_std_pass");
    // Brakes is the only extended message in the database, so the first entry is 0x311.
    child<QComboBox>(dialog, "cb_ext_single_id").setCurrentIndex(0);
    click(dialog, "pb_ext_add_single");
    click(dialog, "cb_ext_filter_active");
    screenshot_tabs(dialog, "trace_filters");

    EXPECT_EQ(child<QTreeWidget>(dialog, "lv_std").topLevelItem(1)->text(1), "Engine");
    EXPECT_TRUE(dialog.store_filters(standard, extended));
    EXPECT_THAT(standard.ranges(), ElementsAre(CanIdRange{0x100, 0x120}, CanIdRange{0x200, 0x200}));
    EXPECT_EQ(standard.filter_type(), CanIdFilterType::pass);
    EXPECT_THAT(extended.ranges(), ElementsAre(CanIdRange{0x311, 0x311}));
    EXPECT_TRUE(standard.is_active() && !extended.is_active());

    // A second dialog shows that the stored filters load back unchanged: storing them again
    // without a click reports no change.
    ZelDialogTraceFilters again;
    again.load_filters(standard, extended);
    EXPECT_TRUE(is_checked(again, "rb_std_pass") && is_checked(again, "rb_ext_block"));
    EXPECT_FALSE(again.store_filters(standard, extended));
}

TEST_F(CanDialogs, LinSettingsOutlastSavingAndLoading)
{
    ZelCanIf& lin = rig.add({.type = "LIN"});
    EXPECT_TRUE(configure(lin, [](QDialog& dialog) {
        EXPECT_TRUE(is_checked(dialog, "rb_master") && is_checked(dialog, "rb_20000b"));
        for (const char* button : {"rb_slave", "rb_other_bitrate", "cb_enhanced_csum", "cb_break_length"})
            click(dialog, button);
        child<QLineEdit>(dialog, "le_other_bitrate").setText("999");
        // A rate that is not accepted blocks the OK button. The next line has to put it right, or
        // the button press at the end could not close the dialog.
        EXPECT_FALSE(child<QPushButton>(dialog, "pb_ok").isEnabled());
        child<QLineEdit>(dialog, "le_other_bitrate").setText("10417");
        child<QLineEdit>(dialog, "le_break_length").setText("13");
        // The rows of the list follow the LIN identifiers, so row 60 sets bit 60 of the checksum
        // set.
        for (const int id : {1, 60})
            child<QTreeWidget>(dialog).topLevelItem(id)->setCheckState(0, Qt::Checked);
    }));
    // A copy, because the interface it comes from is removed by the saving and loading below.
    const CanSettings chosen = lin.settings();
    EXPECT_EQ(chosen.enhanced_checksum_ids.to_ullong(), 1ULL << 1 | 1ULL << 60);
    EXPECT_EQ(chosen.break_length, 13);

    ZelCanIf& loaded = saved_and_loaded(lin);
    configure(loaded, [](QDialog& dialog) {
        for (const char* button : {"rb_slave", "rb_other_bitrate", "cb_enhanced_csum"})
            EXPECT_TRUE(is_checked(dialog, button)) << button;
        EXPECT_EQ(child<QLineEdit>(dialog, "le_other_bitrate").text(), "10417");
        screenshot_tabs(dialog, "lin");
    });
    // The loaded interface went through an accepted dialog without edits, so this also shows that
    // opening and accepting alter nothing.
    EXPECT_TRUE(loaded.settings() == chosen);
}

TEST_F(CanDialogs, CanSettingsAreAppliedOnlyWhenAccepted)
{
    rig.add();
    ZelCanIf& can = rig.add({.adjust = [](CanSettings& settings) { settings.channel = "unplugged0"; }});
    const QString file = rig.folder.write("net.dbc", database);
    const auto work = [&](QDialog& dialog) {
        auto& protocols = child<QComboBox>(dialog, "combo_protocol");
        EXPECT_EQ(protocols.count(), 4);
        protocols.setCurrentText("ISO11783");
        // Set anew on each run, since `work` runs once for Cancel and once for OK. Each press of
        // the select button takes one file, and the menu choice then removes one of the two
        // entries.
        prompts.files = {{file}, {file}};
        prompts.menu_choices = {"Remove Item"};
        for (const char* button : {"pb_select_candb", "pb_select_candb", "pb_popup_candb", "cb_connect_to_can_channel",
                                   "rb_83333b", "cb_canfd", "cb_ext_block_all"})
            click(dialog, button);
        screenshot_tabs(dialog, "can");
    };
    const CanSettings before = can.settings();
    EXPECT_FALSE(configure(can, work, "pb_cancel"));
    EXPECT_TRUE(can.settings() == before);

    EXPECT_TRUE(configure(can, work));
    // A channel that is not present must survive the dialog instead of being replaced by one that
    // is.
    EXPECT_EQ(can.channel_name(), "unplugged0");
    EXPECT_EQ(can.settings().connect_to, "CAN1");
    EXPECT_EQ(can.settings().bitrate, 83333);
    EXPECT_TRUE(can.is_canfd_enabled() && can.settings().filter_ext.block_all);
    EXPECT_EQ(can.message_protocol()->name(), "ISO11783");
    // One copy of the file is left, with its two messages.
    EXPECT_EQ(can.databases().messages().size(), 2U);
}

TEST_F(CanDialogs, TheThreeFieldsOfAFilterStayInStep)
{
    ZelCanIf& can = rig.add();
    configure(can, [&](QDialog& dialog) {
        auto& bits = child<QLineEdit>(dialog, "le_std_bits");
        bits.setCursorPosition(0);
        // The 2 is no valid digit and leaves nothing in the text. The last 1 typed still stands
        // after the Backspace.
        QTest::keyClicks(&bits, "10x2 01");
        QTest::keyClick(&bits, Qt::Key_Backspace);
        EXPECT_EQ(bits.text().toStdString(), "10x 01xx xxxx");
        bits.setCursorPosition(4);
        // The cursor steps over the blank at position 3 and lands on the digit before it.
        QTest::keyClick(&bits, Qt::Key_Left);
        EXPECT_EQ(bits.cursorPosition(), 2);
        // Bits 10, 9, 7 and 6 are fixed as 1, 0, 0, 1: the code is 0x400 + 0x40 and the mask 0x400
        // + 0x200 + 0x80 + 0x40. An x is 0 in both.
        EXPECT_EQ(child<QLineEdit>(dialog, "le_std_code").text(), "440");
        EXPECT_EQ(child<QLineEdit>(dialog, "le_std_mask").text(), "6c0");

        child<QLineEdit>(dialog, "le_ext_mask").setText("10000003");
        EXPECT_EQ(child<QLineEdit>(dialog, "le_ext_bits").text(), "0 xxxx xxxx xxxx xxxx xxxx xxxx xx00");

        click(dialog, "cb_ext_block_all");
        // The first identifier replaces the mask typed above with an exact match. The second
        // differs from it in bit 2 alone (0x100 ^ 0x104 = 4), so only that bit leaves the mask:
        // 0x1fffffff becomes 0x1ffffffb.
        for (const int id : {0x100, 0x104}) {
            typed_id = id;
            click(dialog, "pb_ext_extend");
        }
    });
    EXPECT_EQ(can.settings().filter_std, (CanAcceptanceFilter{.code = 0x440, .mask = 0x6c0}));
    EXPECT_EQ(can.settings().filter_ext, (CanAcceptanceFilter{.code = 0x100, .mask = 0x1ffffffb, .extended_id = true}));
}

class CardWithSerial : public CANhwProvider {
public:
    CardWithSerial() : CANhwProvider("Test", "Test Hardware") {}
    std::vector<CanChannelInfo> enumerate_channels() override { return {{"Card 1", "Card", 1, 4711}}; }
    OpenResult create_channel(const CanChannelInfo&, const CanSettings&) override { return {}; }
};

TEST_F(CanDialogs, AHardwareNameIsKeptAndShownBesideItsChannel)
{
    const CANhwProvider& card = CANhwProvider::add_to_list(std::make_unique<CardWithSerial>());
    // The provider list outlives the test, so the card is taken out again even when an assertion
    // ends the test early.
    const auto removal = qScopeGuard([&] { CANhwProvider::remove_from_list(card); });
    // Has to follow the registration of the card, or its channel would not be listed.
    CANhwProvider::enumerate_all();
    register_can_interface_types(ZelSignalIfRegistry::global());

    const auto rename = [&](const char* expected, const char* name, const char* button) {
        prompts.on_dialog = [&](QDialog& dialog) {
            auto& table = child<QTableWidget>(dialog);
            ASSERT_EQ(table.rowCount(), 1);
            EXPECT_EQ(table.item(0, 3)->text(), "000004711");
            EXPECT_EQ(table.item(0, 4)->text(), expected);
            test_support::screenshot(dialog, "hardware");
            table.setCurrentCell(0, 4);
            table.editItem(table.currentItem());
            // The cell editor is still open when the button is pressed, so accepting has to take
            // over its text as well.
            QTest::keyClicks(&child<QLineEdit>(table), name);
            click(dialog, button);
        };
        run_hardware_settings(nullptr);
    };
    rename("", "Bench", "pb_ok");
    // Expects the name accepted before, and its own must be dropped: the channel list below still
    // says Bench.
    rename("Bench", "Car", "pb_cancel");
    configure(rig.add(), [](QDialog& dialog) {
        EXPECT_GE(child<QComboBox>(dialog, "cb_can_channel").findText("Card 1 - Bench"), 0);
    });
}

// The kernel CAN test runs this where it has made a device; elsewhere the kernel may have none to list.
TEST_F(CanDialogs, OffersTheKernelsCanDevices)
{
    const QString device = qEnvironmentVariable("ZEL_KERNEL_CAN_DEVICE");
    if (device.isEmpty())
        GTEST_SKIP() << "Lists a kernel CAN device named in ZEL_KERNEL_CAN_DEVICE";
    CANhwProvider::enumerate_all();
    ZelCanIf& can = rig.add();
    EXPECT_TRUE(configure(can, [&](QDialog& dialog) {
        auto& channels = child<QComboBox>(dialog, "cb_can_channel");
        const int found = channels.findText(device);
        ASSERT_GE(found, 0);
        channels.setCurrentIndex(found);
        screenshot_tabs(dialog, "kernel");
    }));
    EXPECT_EQ(can.channel_name(), device);
}

} // namespace
