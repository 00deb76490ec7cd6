/*
 * Lists the interfaces in a table and lets the user rename, configure, delete and create them. A
 * row holds no pointer: its interface is looked up by the name in the instance column whenever it
 * is needed. Deleting and creating are left to the receivers of the dialog's signals, and the
 * table is rebuilt after the signal returns, so they have to be done by then.
 */
#include "interfaces/dialogs/dialog_module_list.h"

#include "interfaces/signal_if.h"
#include "ui_dialog_module_list.h"
#include "widgets/cell_editors.h"
#include "widgets/help_request.h"
#include "widgets/prompts.h"
#include "widgets/table_helpers.h"

#include <QMenu>

namespace {
enum Column { type_column, instance_column, name_column, info_column };
}

ZelDialogModuleList::ZelDialogModuleList(QWidget* parent) : QDialog(parent)
{
    setObjectName("module_list");
    Ui::DialogModuleListBase form;
    form.setupUi(this);
    setWindowIcon(QIcon(":/icons/interface_list.svg"));
    table_ = form.table_module_list;
    set_up_list_table(table_);

    // The form is copied into the lambda because the local one ends with the constructor; the
    // widgets it points to belong to the dialog.
    const auto show_state = [this, form] {
        form.pb_configure->setEnabled(selected_row(table_) >= 0);
        form.pb_delete->setEnabled(selected_row(table_) >= 0);
    };
    connect(table_, &QTableWidget::itemSelectionChanged, this, show_state);
    connect(table_, &QTableWidget::cellChanged, this, &ZelDialogModuleList::table_value_changed);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // A double click on the name is left to editing the cell.
        if (column != name_column)
            configure_module(row);
    });
    connect(form.pb_configure, &QPushButton::clicked, this, [this] { configure_module(selected_row(table_)); });
    connect(form.pb_delete, &QPushButton::clicked, this, &ZelDialogModuleList::delete_selected_module);
    connect(form.pb_new, &QPushButton::clicked, this, &ZelDialogModuleList::create_new_module);
    connect(form.pb_close, &QPushButton::clicked, this, &ZelDialogModuleList::accept);
    connect_help_button(form.pb_help, "InterfaceList");

    build();
    show_state();
}

void ZelDialogModuleList::accept()
{
    table_->end_edit();
    QDialog::accept();
}

void ZelDialogModuleList::build()
{
    // Cleared before signals are blocked, so that the buttons learn that nothing is selected.
    // Filling the cells must stay blocked, or each one would reach table_value_changed.
    table_->clearSelection();
    const QSignalBlocker blocker(table_);
    table_->setRowCount(0);
    // Groups the rows by type in registry order; an interface of an unregistered type gets no row.
    for (const ZelSignalIfType& type : ZelSignalIfRegistry::global().types()) {
        for (const ZelSignalIf* interface : ZelSignalIf::interfaces()) {
            if (interface->type_name() != type.name)
                continue;
            const int row = table_->rowCount();
            table_->insertRow(row);
            table_->setItem(row, type_column, read_only_cell(type.name));
            table_->setItem(row, instance_column, read_only_cell(interface->name()));
            table_->setItem(row, name_column, new QTableWidgetItem(interface->display_name()));
            table_->setItem(row, info_column, read_only_cell(type.title));
        }
    }
    fit_table_columns(table_);
}

ZelSignalIf* ZelDialogModuleList::interface_in(int row) const
{
    // For a row of -1 the table has no item, so callers may pass selected_row unchecked.
    const QTableWidgetItem* key = table_->item(row, instance_column);
    return key ? ZelSignalIf::find_by_name(key->text()) : nullptr;
}

void ZelDialogModuleList::table_value_changed(int row)
{
    if (ZelSignalIf* interface = interface_in(row))
        interface->set_display_name(table_->item(row, name_column)->text());
}

void ZelDialogModuleList::configure_module(int row)
{
    table_->end_edit();
    ZelSignalIf* interface = interface_in(row);
    if (interface && interface->configure())
        emit configuration_changed();
}

void ZelDialogModuleList::delete_selected_module()
{
    table_->end_edit();
    if (ZelSignalIf* interface = interface_in(selected_row(table_))) {
        // The interface is not used after this, as a receiver may have deleted it.
        emit deletion_requested(interface);
        emit configuration_changed();
    }
    build();
}

void ZelDialogModuleList::create_new_module()
{
    table_->end_edit();
    QMenu menu(this);
    // Ids count up in registry order, so the third type gets first_type_id + 2; the receiver has
    // to number them alike.
    for (int id = first_type_id; const ZelSignalIfType& type : ZelSignalIfRegistry::global().types())
        menu.addAction(tr("Create new %1 Interface").arg(type.name))->setData(id++);
    if (const QAction* chosen = user_prompts().run_menu(menu, QCursor::pos()))
        emit show_config_dialog(chosen->data().toInt());
    build();
}
