/*
 * Shows the draft's triggers as table rows and writes each edited name or remark straight to the
 * draft, where row n is trigger n. An empty or duplicate name is let into the draft at first:
 * `table_value_changed` schedules a check that warns and reopens the cell, and `check_names`
 * decides when the dialog is to be accepted. Creating and deleting change the table and the draft
 * together, which keeps the row numbers valid.
 */
#include "interfaces/dialogs/triggers/window_trigger_list.h"

#include "interfaces/dialogs/triggers/trigger_draft.h"
#include "ui_window_trigger_list.h"
#include "widgets/cell_editors.h"
#include "widgets/prompts.h"
#include "widgets/table_helpers.h"

#include <QRegularExpressionValidator>
#include <QTimer>

namespace {
enum Column { name_column, state_column, remarks_column };
constexpr int most_new_triggers = 999;
} // namespace

ZelWindowTriggerList::ZelWindowTriggerList(TriggerDraft& draft, QWidget* parent) : QWidget(parent), draft_(draft)
{
    setObjectName("trigger_list");
    Ui::WindowTriggerListBase form;
    form.setupUi(this);
    table_ = form.table_trigger_list;
    set_up_list_table(table_);
    // The star also admits empty text, which is left for `check_name` to refuse.
    auto* name_validator = new QRegularExpressionValidator(QRegularExpression("^[0-9a-zA-Z_]*$"));
    table_->setItemDelegateForColumn(name_column, new ValidatedCellEditor(this, "name", name_validator));
    for (const auto& trigger : draft_.triggers)
        append_row(*trigger);

    form.pb_delete->setEnabled(false);
    connect(table_, &QTableWidget::itemSelectionChanged, form.pb_delete,
            [this, button = form.pb_delete] { button->setEnabled(selected_row(table_) >= 0); });
    connect(table_, &QTableWidget::cellChanged, this, &ZelWindowTriggerList::table_value_changed);
    connect(form.pb_new, &QPushButton::clicked, this, &ZelWindowTriggerList::create_new_trigger);
    connect(form.pb_delete, &QPushButton::clicked, this, &ZelWindowTriggerList::delete_selected_trigger);
}

bool ZelWindowTriggerList::check_names()
{
    table_->end_edit();
    // The loop below gives its own warning, so a check still waiting in the event loop must not
    // add a second one.
    warning_due_ = false;
    // From the end, so that of two equal names the newer one is objected to.
    for (int row = table_->rowCount() - 1; row >= 0; --row) {
        if (!check_name(row))
            return false;
    }
    return true;
}

ZelTrigger& ZelWindowTriggerList::trigger_in(int row) const
{
    return *draft_.triggers.begin()[row];
}

void ZelWindowTriggerList::append_row(const ZelTrigger& trigger)
{
    // Filling the cells emits `cellChanged`, which would be handled as an edit by the user.
    const QSignalBlocker blocker(table_);
    const int row = table_->rowCount();
    table_->insertRow(row);
    table_->setItem(row, name_column,
                    trigger.is_built_in() ? read_only_cell(trigger.name()) : new QTableWidgetItem(trigger.name()));
    table_->setItem(row, state_column, read_only_cell(trigger.is_set() ? tr("Active") : tr("Reset")));
    table_->setItem(row, remarks_column, new QTableWidgetItem(trigger.comment()));
}

bool ZelWindowTriggerList::check_name(int row)
{
    const QString name = trigger_in(row).name();
    if (draft_.has_sound_name(trigger_in(row)))
        return true;
    show_warning(this, tr("Error"),
                 name.isEmpty() ? tr("Trigger name must not be empty") : tr("Trigger name must be unique"));
    // The faulty cell is selected and opened again, so the user can correct the name at once.
    table_->setCurrentCell(row, name_column);
    table_->editItem(table_->item(row, name_column));
    return false;
}

void ZelWindowTriggerList::table_value_changed(int row, int column)
{
    const QString text = table_->item(row, column)->text();
    if (column == remarks_column) {
        trigger_in(row).set_comment(text);
        return;
    }
    // The state cells are read-only, so a change outside the remarks is a change of name.
    draft_.rename(trigger_in(row), text);
    // The warning waits until the cell's editor has closed.
    warning_due_ = true;
    // The persistent index follows its cell when rows above are deleted and becomes invalid when
    // its own row goes. The first waiting check clears the flag, so further ones do nothing; a
    // hidden page does not warn either and leaves the matter to `check_names`.
    QTimer::singleShot(0, this, [this, cell = QPersistentModelIndex(table_->model()->index(row, column))] {
        if (std::exchange(warning_due_, false) && cell.isValid() && isVisible())
            check_name(cell.row());
    });
}

void ZelWindowTriggerList::create_new_trigger()
{
    table_->end_edit();
    // Takes the lowest free number: with 1 and 3 in use, the new trigger gets 2. Names of real
    // triggers count as used even if the draft has deleted them. When all 999 are taken, nothing
    // is added.
    for (int number = 1; number <= most_new_triggers; ++number) {
        const QString name = tr("NewTrigger_") + QString::number(number);
        if (!draft_.is_name_taken(name)) {
            append_row(draft_.triggers.add(name, tr("New trigger object")));
            table_->setCurrentCell(table_->rowCount() - 1, name_column);
            return;
        }
    }
}

void ZelWindowTriggerList::delete_selected_trigger()
{
    table_->end_edit();
    const int row = selected_row(table_);
    // The delete button is enabled for any selected row, so the built-in trigger is refused here.
    if (row < 0 || trigger_in(row).is_built_in())
        return;
    // The draft learns of this through `trigger_removed` and notes the real counterpart, if there
    // is one, for removal in `apply`.
    draft_.triggers.remove(&trigger_in(row));
    table_->removeRow(row);
}
