/*
 * Edits the relations of a signal condition in a table backed by a vector of entries with the same
 * order. A relation is written to its entry as soon as it is chosen, while the value and the raw
 * flag stay in the table until `get_cond_data` collects them. Rows are added in `append_row` and
 * removed in `delete_selected_signals`, and both change the vector along with the table.
 */
#include "interfaces/dialogs/triggers/window_trigger_cond_signal.h"

#include "base/number_text.h"
#include "interfaces/dialogs/signal_select.h"
#include "interfaces/signal_if.h"
#include "ui_window_trigger_cond_signal.h"
#include "widgets/cell_editors.h"
#include "widgets/number_validator.h"
#include "widgets/prompts.h"
#include "widgets/table_helpers.h"

namespace {
enum Column { signal_column, relation_column, value_column, scaling_column };
}

ZelWindowTriggerCondSignal::ZelWindowTriggerCondSignal(QWidget* parent) : ZelWindowTriggerCond(parent)
{
    setObjectName("trigger_cond_signal");
    Ui::WindowTriggerCondSignalBase form;
    form.setupUi(this);
    layout()->setContentsMargins({});
    table_ = form.table_signals;
    set_up_list_table(table_);

    auto* relation_editor = new ComboCellEditor(this, "relation", relation_texts);
    table_->setItemDelegateForColumn(relation_column, relation_editor);
    connect(relation_editor, &ComboCellEditor::chosen, this,
            [this](int row, int choice) { entries_[row].relation = Relation(choice); });

    QValidator* validator = with_plain_numbers(new QDoubleValidator);
    table_->setItemDelegateForColumn(value_column, new ValidatedCellEditor(this, "dval", validator));

    connect(form.pb_insert, &QPushButton::clicked, this, [this] { run_dialog(*zel_signal_select_open(this, true)); });
    connect(form.pb_delete, &QPushButton::clicked, this, &ZelWindowTriggerCondSignal::delete_selected_signals);
}

void ZelWindowTriggerCondSignal::set_cond_data(const ZelTriggerCondData& data, const ZelTriggerList&)
{
    // Rows are appended to what is there, so this expects an editor that is still empty.
    for (const SignalCondEntry& entry : static_cast<const ZelTriggerCondSignalData&>(data).entries)
        append_row(entry);
    fit_table_columns(table_);
}

void ZelWindowTriggerCondSignal::get_cond_data(ZelTriggerCondData& data)
{
    // A value still being typed reaches its cell only when the editor closes, so this must come
    // before the cells are read.
    table_->end_edit();
    for (int row = 0; SignalCondEntry & entry : entries_) {
        entry.value = table_->item(row, value_column)->text().toDouble();
        // The row advances here, in its last use, so that both cells read belong to the same
        // entry.
        entry.raw = table_->item(row++, scaling_column)->checkState() == Qt::Checked;
    }
    static_cast<ZelTriggerCondSignalData&>(data).entries = entries_;
}

void ZelWindowTriggerCondSignal::insert_signal(const QString& interface_name, const QString& signal_name)
{
    append_row({interface_name, signal_name});
    // The columns are fitted for the first signal alone; later ones leave the widths as they are.
    if (table_->rowCount() == 1)
        fit_table_columns(table_);
}

void ZelWindowTriggerCondSignal::append_row(const SignalCondEntry& entry)
{
    entries_.push_back(entry);
    // A signal whose interface is not found is shown without a prefix, but its entry keeps the
    // interface name, so reading back loses nothing.
    const QString prefix = ZelSignalIf::find_by_name(entry.interface) ? entry.interface + "::" : QString();
    QTableWidgetItem* scaling = read_only_cell(tr("Raw"));
    scaling->setCheckState(entry.raw ? Qt::Checked : Qt::Unchecked);

    const int row = table_->rowCount();
    table_->insertRow(row);
    table_->setItem(row, signal_column, read_only_cell(prefix + entry.signal));
    table_->setItem(row, relation_column, new QTableWidgetItem(relation_text(entry.relation)));
    table_->setItem(row, value_column, new QTableWidgetItem(QString::fromStdString(exact_text(entry.value))));
    table_->setItem(row, scaling_column, scaling);
}

void ZelWindowTriggerCondSignal::delete_selected_signals()
{
    table_->end_edit();
    const int row = selected_row(table_);
    if (row < 0)
        return;
    // The vector and the table must lose the same row, or the remaining relations would be paired
    // with other signals' values.
    entries_.erase(entries_.begin() + row);
    table_->removeRow(row);
}
