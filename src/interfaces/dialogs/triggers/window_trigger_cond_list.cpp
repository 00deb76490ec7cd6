/*
 * Shows the conditions as table rows and edits them in place. Kind, action and trigger are picked
 * in combo cells; a choice changes the condition of that row and shows the row again.
 * Double-clicking the setup cell opens the dialog of the condition's kind instead. Rows keep no
 * pointer to their condition: the row number is the position in the list, so adding and deleting
 * must change the table and the list alike.
 */
#include "interfaces/dialogs/triggers/window_trigger_cond_list.h"

#include "interfaces/dialogs/triggers/dialog_trigger_cond_settings.h"
#include "interfaces/triggers/trigger_cond.h"
#include "interfaces/triggers/trigger_cond_type.h"
#include "interfaces/triggers/trigger_list.h"
#include "ui_window_trigger_cond_list.h"
#include "widgets/cell_editors.h"
#include "widgets/table_helpers.h"

namespace {

enum Column { type_column, setup_column, action_column, trigger_column };

// An action's position here is the choice number that the action column's editor reports, so the
// texts and the values are both taken from this array.
constexpr std::array offered_actions{ZelTriggerAction::set, ZelTriggerAction::reset, ZelTriggerAction::toggle,
                                     ZelTriggerAction::pulse};

template <class Range, class TextOf>
QStringList texts_of(const Range& range, TextOf text_of)
{
    QStringList texts;
    for (const auto& element : range)
        texts.append(std::invoke(text_of, element));
    return texts;
}

void take_kind(ZelTriggerCond& condition, int choice)
{
    const ZelTriggerCondType& kind = ZelTriggerCondType::all()[choice];
    // Choosing the kind that the condition already has keeps its settings. Another kind replaces
    // the data, and the former settings are lost.
    if (kind.type != condition.type())
        condition.data = kind.create_data();
}

} // namespace

ZelWindowTriggerCondList::ZelWindowTriggerCondList(ZelTriggerCondList& conditions, QWidget* parent)
    : QWidget(parent), conditions_(conditions)
{
    setObjectName("trigger_cond_list");
    Ui::WindowTriggerCondListBase form;
    form.setupUi(this);
    table_ = form.table_cond_list;
    set_up_list_table(table_);
    table_->setEditTriggers(table_->editTriggers() | QAbstractItemView::SelectedClicked);

    const ZelTriggerList& triggers = conditions.triggers();
    add_choice_column(
        type_column, "type", [] { return texts_of(ZelTriggerCondType::all(), &ZelTriggerCondType::title); }, take_kind);
    add_choice_column(
        action_column, "type", [] { return texts_of(offered_actions, action_to_text); },
        [](ZelTriggerCond& condition, int choice) { condition.action = offered_actions[choice]; });
    // The names are passed as a function because triggers can be added, renamed or deleted on the
    // other page while this one exists. Choice n is taken as the trigger at position n, so `names`
    // must follow the order of the list.
    add_choice_column(
        trigger_column, "name", [&triggers] { return triggers.names(); },
        [&triggers](ZelTriggerCond& condition, int choice) { condition.trigger = triggers.begin()[choice].get(); });

    form.pb_delete->setEnabled(false);
    connect(table_, &QTableWidget::itemSelectionChanged, form.pb_delete,
            [this, button = form.pb_delete] { button->setEnabled(selected_row(table_) >= 0); });
    connect(table_, &QTableWidget::cellDoubleClicked, this, &ZelWindowTriggerCondList::on_double_click);
    connect(form.pb_new, &QPushButton::clicked, this, &ZelWindowTriggerCondList::create_new_trigger_cond);
    connect(form.pb_delete, &QPushButton::clicked, this, &ZelWindowTriggerCondList::delete_selected_trigger_cond);
}

void ZelWindowTriggerCondList::end_edit()
{
    table_->end_edit();
}

void ZelWindowTriggerCondList::showEvent(QShowEvent*)
{
    // This is also the first fill, as the constructor adds no rows.
    build();
}

ZelTriggerCond& ZelWindowTriggerCondList::condition_in(int row) const
{
    // The row must be below the number of conditions; stepping past the end is not caught here.
    return *std::next(conditions_.begin(), row);
}

void ZelWindowTriggerCondList::add_choice_column(int column, const QString& editor_name,
                                                 std::function<QStringList()> choices,
                                                 std::function<void(ZelTriggerCond&, int)> take)
{
    auto* editor = new ComboCellEditor(this, editor_name, std::move(choices));
    table_->setItemDelegateForColumn(column, editor);
    // The slot outlives this call, so it holds its own copy of `take`. The row is shown again
    // because one choice can change several cells: a new kind also brings a new description.
    connect(editor, &ComboCellEditor::chosen, this, [this, take](int row, int choice) {
        take(condition_in(row), choice);
        show_row(row);
    });
}

void ZelWindowTriggerCondList::show_row(int row)
{
    const ZelTriggerCond& condition = condition_in(row);
    const ZelTriggerCondType* kind = ZelTriggerCondType::find(condition.type());
    // The texts stand in the order of `Column`, since the loop below uses their position as the
    // column number.
    const QString texts[] = {
        kind ? kind->title() : QString(),
        condition.data ? condition.data->description() : tr("--- New Trigger Condition ---"),
        action_to_text(condition.action),
        condition.trigger ? condition.trigger->name() : QString(),
    };
    for (int column = 0; const QString& text : texts) {
        // Items are made once and reused, so showing a row again changes only texts and tooltips.
        // The setup cell is read-only because its content is edited in the dialog.
        if (!table_->item(row, column))
            table_->setItem(row, column, column == setup_column ? read_only_cell({}) : new QTableWidgetItem);
        table_->item(row, column)->setText(text);
        table_->item(row, column++)->setToolTip(text);
    }
}

void ZelWindowTriggerCondList::build()
{
    // Setting the count also drops surplus rows, and the rows that stay get fresh texts in the
    // loop.
    table_->setRowCount(conditions_.count());
    for (int row = 0; row < conditions_.count(); ++row)
        show_row(row);
    fit_table_columns(table_);
}

void ZelWindowTriggerCondList::on_double_click(int row, int column)
{
    ZelTriggerCond& condition = condition_in(row);
    // A condition has no data before its kind is chosen, so there is nothing to set up yet.
    if (column != setup_column || !condition.data)
        return;
    ZelDialogTriggerCondSettings::edit(this, *condition.data, conditions_.triggers());
    build();
}

void ZelWindowTriggerCondList::create_new_trigger_cond()
{
    // An open editor is closed before the table is rebuilt, so that its value is not left behind.
    end_edit();
    conditions_.add();
    build();
    table_->setCurrentCell(table_->rowCount() - 1, type_column);
}

void ZelWindowTriggerCondList::delete_selected_trigger_cond()
{
    end_edit();
    const int row = selected_row(table_);
    if (row < 0)
        return;
    // Both the condition and its row go, which keeps the numbering in step: after deleting row 1
    // of 3, the former condition 2 is number 1 in the list and in the table. Without the second
    // step, later rows would act on the wrong condition.
    conditions_.remove(&condition_in(row));
    table_->removeRow(row);
}
