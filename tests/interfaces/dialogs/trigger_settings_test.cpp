/*
 * Tests the dialog that edits triggers on its first page and their conditions on the second. The
 * fixture loads both lists from a stored configuration and opens the dialog on them. Tests change
 * cells and press buttons as a user would, then compare the lists, or the text they are saved as,
 * with what was there before. Edits reach the lists only when the dialog is accepted.
 */
#include "config/config.h"
#include "interfaces/dialogs/triggers/dialog_trigger_settings.h"
#include "interfaces/dialogs/triggers/window_trigger_cond.h"
#include "interfaces/triggers/trigger_cond_type.h"
#include "support/fake_interface.h"
#include "support/fake_prompts.h"
#include "support/gui.h"

#include <QTabWidget>
#include <gtest/gtest.h>

using test_support::child;

namespace {

// Four conditions, each of a different type and with a different action, so that a pass over the
// rows opens every kind of editor once. The second one also names Door as its input, which lets a
// test follow a rename into condition data.
constexpr auto stored_triggers = R"([triggers]
triggers=( ( {name}"Door" ) ( {name}"NewTrigger_2" ) )
conditions=(
  ( {trigger}"Door" {action}1 {type}1 {key}4198449 )
  ( {trigger}"NewTrigger_2" {action}2 {type}4 {inp_trigger}"Door" {cond}2 {timeout}500 )
  ( {trigger}"Door" {action}3 {type}3 {signal_data}( ( {sif}"CAN1" {name}"a" {relation}2 {value}"1234567" {raw}1 ) ) )
  ( {trigger}"Door" {action}4 {type}2 {can_if}"CAN1" {message_id_start}"100h" {message_id_end}"Speed"
    {message_data}( ( {data}255 {mask}3 {relation}4 {enabled}true ) ) ) )
)";

// Supplies message names for the CAN condition editor to offer.
struct CanWithMessages : test_support::FakeInterface {
    using FakeInterface::FakeInterface;
    QStringList message_names() const override { return {"Engine", "Speed"}; }
};

class TriggerSettings : public testing::Test {
protected:
    TriggerSettings()
    {
        register_trigger_condition_types();
        register_trigger_condition_editors();
        PnxConfig config;
        config.parse(stored_triggers);
        // Triggers are read before the conditions, which refer to them by name.
        triggers.read_configuration(*config.first_group());
        conditions.read_configuration(*config.first_group());
        open();
    }

    void open()
    {
        dialog = std::make_unique<ZelDialogTriggerSettings>(conditions);
        dialog->show();
    }

    /// Shows the page and answers its table.
    QTableWidget& page(int index)
    {
        auto& pages = child<QTabWidget>(*dialog);
        pages.setCurrentIndex(index);
        return child<QTableWidget>(*pages.currentWidget());
    }

    // Looks only within the current page, because both pages have a pb_new button; the page must
    // therefore be selected first.
    void press(const char* button) { child<QPushButton>(*child<QTabWidget>(*dialog).currentWidget(), button).click(); }

    /// Opens a cell's editor and leaves it open.
    template <class Editor>
    Editor& edit(QTableWidget& table, int row, int column)
    {
        table.setCurrentCell(row, column);
        table.editItem(table.item(row, column));
        // The cast to a reference throws std::bad_cast if the cell opens another kind of editor
        // than the caller expects.
        return dynamic_cast<Editor&>(*table.indexWidget(table.currentIndex()));
    }

    std::string saved() const
    {
        PnxConfig config;
        triggers.write_configuration(*config.add_group("triggers"));
        // The group just added is the first one, so triggers and conditions end up in the same
        // group, as in the stored text.
        conditions.write_configuration(*config.first_group());
        return config.to_text();
    }

    test_support::FakePrompts prompts;
    test_support::FakeHost host;
    CanWithMessages can{host, "CAN"};
    ZelTriggerList triggers;
    ZelTriggerCondList conditions{triggers};
    // Declared last so that the dialog is destroyed before the lists it edits.
    std::unique_ptr<ZelDialogTriggerSettings> dialog;
};

} // namespace

TEST_F(TriggerSettings, CancelChangesNothingAndOkAppliesAll)
{
    const std::string before = saved();
    const ZelTrigger* door = triggers.find("Door");
    for (const char* button : {"pb_cancel", "pb_ok"}) {
        // In the second round this shows that cancelling the first left nothing changed.
        EXPECT_EQ(saved(), before);
        open();
        page(0).selectRow(2);
        press("pb_delete");
        press("pb_new");
        press("pb_new");
        test_support::screenshot(*dialog, "trigger_list");
        // The editor is still open when the button is pressed, so OK also has to take over text
        // whose editing was not finished.
        edit<QLineEdit>(page(0), 1, 0).setText("Hatch");
        child<QPushButton>(*dialog, button).click();
    }
    // NewTrigger_2 was deleted, yet its number is not given out again: the two new rows are called
    // 1 and 3.
    EXPECT_EQ(triggers.names().join(' '), "Running Hatch NewTrigger_1 NewTrigger_3");
    // The same object must survive the rename, since conditions point to their trigger; the
    // condition of the deleted trigger is left with null.
    EXPECT_EQ(conditions.begin()->trigger, door);
    EXPECT_EQ(std::next(conditions.begin())->trigger, nullptr);
    // Takes the text between the first pair of quotes, which is the input trigger: it was Door and
    // has followed the rename.
    EXPECT_EQ(std::next(conditions.begin())->data->description().section('\'', 1, 1), "Hatch");
}

TEST_F(TriggerSettings, StaysOpenUntilTheNamesAreSound)
{
    EXPECT_FALSE(page(0).item(0, 0)->flags().testFlag(Qt::ItemIsEditable));
    for (const char* name : {"", "Running"}) {
        page(0).item(1, 0)->setText(name);
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible());
        page(0).setCurrentCell(0, 0);
    }
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text, "Trigger name must not be empty");
    EXPECT_EQ(prompts.messages[1].text, "Trigger name must be unique");
    // A refused accept must not have applied the bad name to the list either.
    EXPECT_TRUE(triggers.find("Door"));
}

TEST_F(TriggerSettings, EachEditorGivesBackWhatItGot)
{
    const std::string before = saved();
    QTableWidget& table = page(1);
    test_support::screenshot(*dialog, "trigger_conditions");
    int opened = 0;
    prompts.on_dialog = [&](QDialog& editor) {
        test_support::screenshot(editor, QString("trigger_editor_%1").arg(++opened));
        editor.accept();
    };
    // Accepting each editor unchanged must save the same text as before, so no field may be lost
    // or reformatted on its way through the widgets.
    for (int row = 0; row < table.rowCount(); ++row)
        emit table.cellDoubleClicked(row, 1);
    dialog->accept();
    EXPECT_EQ(opened, 4);
    EXPECT_EQ(saved(), before);
}

TEST_F(TriggerSettings, BuildsANewCanConditionFromTheUsersChoices)
{
    QTableWidget& table = page(1);
    press("pb_new");
    // The stored conditions fill rows 0 to 3, so the new one is row 4. Its columns are type,
    // description, action and trigger.
    edit<QComboBox>(table, 4, 0).setCurrentText("On CAN Message");
    edit<QComboBox>(table, 4, 2).setCurrentText("PulseTrigger");
    prompts.on_dialog = [](QDialog& editor) {
        child<QComboBox>(editor, "combo_can_id").setEditText("7ffh");
        child<QComboBox>(editor, "combo_can_channel").setCurrentText("CAN1");
        EXPECT_EQ(child<QComboBox>(editor, "combo_can_id").count(), 3);
        // FFH is read as hexadecimal 255, while 1F without the suffix ends up as 0.
        child<QLineEdit>(editor, "le_byte1").setText("FFH");
        child<QLineEdit>(editor, "le_byte2").setText("1F");
        editor.accept();
    };
    emit table.cellDoubleClicked(4, 1);
    EXPECT_EQ(table.item(4, 1)->text(), "CAN Channel='CAN1', CAN ID=7ffh");
    edit<QComboBox>(table, 4, 3).setCurrentText("Door");
    dialog->accept();

    const ZelTriggerCond& added = *std::prev(conditions.end());
    EXPECT_EQ(added.action, ZelTriggerAction::pulse);
    EXPECT_EQ(added.trigger, triggers.find("Door"));
    const auto& tests = dynamic_cast<const ZelTriggerCondCanData&>(*added.data).byte_tests;
    EXPECT_EQ(tests[0].value, 255);
    EXPECT_EQ(tests[1].value, 0);
}

TEST_F(TriggerSettings, AnEmptyConditionListShowsItsColumnHeadersWhole)
{
    ZelTriggerList no_triggers;
    ZelTriggerCondList no_conditions{no_triggers};
    dialog = std::make_unique<ZelDialogTriggerSettings>(no_conditions);
    dialog->show();
    QTableWidget& table = page(1);
    // Lets pending layout events run, as the section sizes read below depend on them.
    QCoreApplication::processEvents();
    ASSERT_EQ(table.rowCount(), 0);
    const QHeaderView& header = *table.horizontalHeader();
    for (int column = 0; column < table.columnCount(); ++column) {
        const QString text = table.horizontalHeaderItem(column)->text();
        EXPECT_GE(header.sectionSize(column), header.fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
    // Equal lengths mean that the columns fill the header exactly, with neither a gap nor a need
    // to scroll.
    EXPECT_EQ(header.length(), header.width());
}
