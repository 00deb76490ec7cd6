/*
 * Edits a list of strings that a widget keeps as a stored property. The rows of the tree widget
 * are the working copy: fill() adds one for each string, the buttons, keys and context menu change
 * them, and values() reads them back from top to bottom for apply(). After a change of the rows or
 * the selection, string_show_state() must run, because it works out from the list which buttons
 * are enabled.
 */
#include "windows/panel/properties/string_list_section.h"

#include "ui_dialog_control_properties.h"
#include "widgets/prompts.h"
#include "windows/panel/panel_item.h"
#include "windows/panel/stored_property.h"

#include <QKeyEvent>
#include <QMenu>

namespace {
constexpr auto items_property = "items";
}

ControlStringListSection::ControlStringListSection(const Form& form)
    : ControlSettingsSection(form), list_(*form.lv_string_list)
{
    using Self = ControlStringListSection;
    connect(form.pb_string_add, &QPushButton::clicked, this, &Self::string_add_typed);
    connect(form.pb_string_delete, &QPushButton::clicked, this, &Self::string_delete);
    connect(form.pb_string_move_up, &QPushButton::clicked, this, &Self::string_move_up);
    connect(form.pb_string_move_down, &QPushButton::clicked, this, &Self::string_move_down);
    connect(form.le_string_new, &QLineEdit::textChanged, this, &Self::string_show_state);
    connect(&list_, &QTreeWidget::itemSelectionChanged, this, &Self::string_show_state);
    connect(&list_, &QTreeWidget::itemDoubleClicked, this, &Self::string_start_rename);
    connect(&list_, &QWidget::customContextMenuRequested, this, &Self::string_show_context_menu);
    form.le_string_new->installEventFilter(this);
    // The form is already set up when the sections are created, so the dialog can be found through
    // its tab widget.
    dialog()->installEventFilter(this);
    string_show_state();
}

void ControlStringListSection::fill(const ZelPanelItem& item)
{
    if (!has_stored_property(*item.widget(), items_property))
        remove_page(form_.tab_string_list);
    for (const QString& text : stored_property(*item.widget(), items_property).toStringList())
        string_add(text);
}

void ControlStringListSection::apply(ZelPanelItem& item) const
{
    // Setting the same entries again would lose the combo box's choice.
    if (values() != stored_property(*item.widget(), items_property).toStringList())
        set_stored_property(*item.widget(), items_property, values());
}

bool ControlStringListSection::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Swallowed here, because a line edit passes Return on to the dialog, which could then press
    // its default button.
    if (watched == form_.le_string_new && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        string_add_typed();
        return true;
    }
    // A key reaches the dialog only if the focused widget has no use for it, so Delete in a line
    // edit still deletes text.
    if (watched == dialog() && key == Qt::Key_Delete) {
        string_delete();
        return true;
    }
    return false;
}

QStringList ControlStringListSection::values() const
{
    QStringList texts;
    for (int row = 0; row < list_.topLevelItemCount(); ++row)
        texts.append(list_.topLevelItem(row)->text(0));
    return texts;
}

void ControlStringListSection::string_add(const QString& text)
{
    auto* value = new QTreeWidgetItem(&list_, {text});
    // Rows are not editable by default, and renaming would have no effect without this flag.
    value->setFlags(value->flags() | Qt::ItemIsEditable);
    string_show_state();
}

void ControlStringListSection::string_add_typed()
{
    string_add(form_.le_string_new->text());
    form_.le_string_new->selectAll();
}

void ControlStringListSection::string_delete()
{
    qDeleteAll(list_.selectedItems());
    string_show_state();
}

void ControlStringListSection::string_move_up()
{
    // Going from top to bottom keeps a selected block together and moves each row once. With B and
    // C selected in A, B, C, first B and then C passes A, which gives B, C, A.
    for (int row = 1; row < list_.topLevelItemCount(); ++row)
        move_if_selected(row, row - 1);
}

void ControlStringListSection::string_move_down()
{
    // Runs from the bottom for the same reason: with A and B selected in A, B, C, the result is C,
    // A, B. With fewer than two rows the loop does not start.
    for (int row = list_.topLevelItemCount() - 2; row >= 0; --row)
        move_if_selected(row, row + 1);
}

// Both rows must exist and be neighbours. To move row 2 to 1, the item at 1 is taken out, the
// selected one slips up to 1, and the other returns at 2.
void ControlStringListSection::move_if_selected(int row, int new_row)
{
    if (!list_.topLevelItem(row)->isSelected())
        return;
    // The neighbour changes sides, which leaves the selection alone.
    list_.insertTopLevelItem(row, list_.takeTopLevelItem(new_row));
    string_show_state();
}

void ControlStringListSection::string_start_rename(QTreeWidgetItem* value)
{
    list_.clearSelection();
    list_.editItem(value);
}

void ControlStringListSection::string_show_context_menu(const QPoint& position)
{
    // Null when the click hits no row, which disables the first entry. That entry deletes the
    // clicked row whether it is selected or not.
    const QTreeWidgetItem* clicked = list_.itemAt(position);
    QMenu menu(&list_);
    menu.addAction(tr("Delete Current Item"), this, [clicked] { delete clicked; })->setEnabled(clicked != nullptr);
    menu.addAction(tr("Delete Selected Items"), this, &ControlStringListSection::string_delete)
        ->setEnabled(!list_.selectedItems().empty());
    QAction* sort = menu.addAction(tr("Sort Items"), this, &ControlStringListSection::toggle_sorting);
    sort->setCheckable(true);
    sort->setChecked(list_.isSortingEnabled());
    user_prompts().run_menu(menu, list_.viewport()->mapToGlobal(position));
    // Deleting the clicked row and toggling the sorting do not update the buttons themselves.
    string_show_state();
}

void ControlStringListSection::toggle_sorting()
{
    const bool sorted = !list_.isSortingEnabled();
    if (sorted)
        list_.sortByColumn(0, Qt::DescendingOrder);
    // Switching it on sorts at once by the column and order set above. Switching it off leaves the
    // rows as sorted; the earlier order does not come back.
    list_.setSortingEnabled(sorted);
}

void ControlStringListSection::string_show_state()
{
    const bool has_selection = !list_.selectedItems().empty();
    // A sorted list would put a moved value straight back.
    const bool can_move = has_selection && !list_.isSortingEnabled();
    form_.pb_string_add->setEnabled(!form_.le_string_new->text().isEmpty());
    form_.pb_string_delete->setEnabled(has_selection);
    // A move requires a selection, so the list has a first and a last row here. A selection that
    // includes the end row cannot move further that way.
    form_.pb_string_move_up->setEnabled(can_move && !list_.topLevelItem(0)->isSelected());
    form_.pb_string_move_down->setEnabled(can_move && !list_.topLevelItem(list_.topLevelItemCount() - 1)->isSelected());
}
