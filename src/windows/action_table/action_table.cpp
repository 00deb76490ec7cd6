#include "windows/action_table/action_table.h"

#include "config/config_group.h"
#include "widgets/cell_editors.h"
#include "widgets/header_tool_tip.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <numeric>

namespace {

constexpr int row_padding = 8;
constexpr int text_padding = 12;
constexpr int smallest_usable_width = 5;
constexpr int recovered_width = 20;

class RowCellEditor final : public QStyledItemDelegate {
public:
    RowCellEditor(ZelActionTable& table, ZelActionTable::EditorFactory create, ZelActionTable::EditorCommit commit)
        : QStyledItemDelegate(&table), table_(table), create_(std::move(create)), commit_(std::move(commit))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& cell) const override
    {
        QWidget* editor = create_(cell.row(), parent);
        if (const auto* combo = qobject_cast<QComboBox*>(editor))
            connect(combo, qOverload<int>(&QComboBox::activated), &table_, &ZelActionTable::end_edit);
        return editor;
    }

    /// What the user has typed stays when the cell changes underneath.
    void setEditorData(QWidget*, const QModelIndex&) const override {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& cell) const override
    {
        commit_(cell.row(), *editor);
    }

    /// A combo box in a narrow column covers its neighbour, or its arrow would leave no room for the text.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        QRect place = option.rect;
        if (!qobject_cast<QLineEdit*>(editor))
            place.setWidth(std::max(place.width(), editor->sizeHint().width()));
        editor->setGeometry(place);
    }

private:
    ZelActionTable& table_;
    ZelActionTable::EditorFactory create_;
    ZelActionTable::EditorCommit commit_;
};

} // namespace

ZelActionTable::ZelActionTable(QWidget* parent, std::vector<ZelActionColumn> columns, const QString& action_tip)
    : ZelKeyboardAwareTable(parent, "can_table"), columns_(std::move(columns))
{
    columns_.push_back({.key = "comment",
                        .header = tr("Comment"),
                        .tip = tr("<p><h3>Comment</h3>Add a description for the current Line.</p>"),
                        .visible = false,
                        .visible_unless_stored = false});
    columns_.push_back({.key = "trigger",
                        .header = tr("Trigger"),
                        .tip = tr("<p><h3>Trigger</h3>Select a trigger object which controls sending of the related "
                                  "CAN message.</p>"),
                        .visible = false,
                        .visible_unless_stored = false});
    columns_.push_back({.key = "action", .header = tr("Action"), .tip = action_tip, .hideable = false});
    hidden_widths_.resize(columns_.size());

    setColumnCount(int(columns_.size()));
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(editTriggers() | SelectedClicked);
    setHorizontalScrollMode(ScrollPerPixel);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + row_padding);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(smallest_usable_width);

    auto* tips = new ZelHeaderToolTip(horizontalHeader());
    for (int index = 0; index < columnCount(); ++index) {
        const ZelActionColumn& column = columns_[index];
        setHorizontalHeaderItem(index, new QTableWidgetItem(column.header));
        tips->set_tip(index, column.tip);
        if (!column.widest_text.isEmpty())
            setColumnWidth(index, fontMetrics().horizontalAdvance(column.widest_text) + text_padding);
        setColumnWidth(index, std::max(columnWidth(index), horizontalHeader()->sectionSizeHint(index)));
        show_column(index, column.visible);
    }
}

void ZelActionTable::set_editor(int column, EditorFactory create, EditorCommit commit)
{
    setItemDelegateForColumn(column, new RowCellEditor(*this, std::move(create), std::move(commit)));
}

void ZelActionTable::append_row()
{
    const int row = rowCount();
    insertRow(row);
    for (int column = 0; column < columnCount(); ++column) {
        QTableWidgetItem* cell = itemDelegateForColumn(column) ? new QTableWidgetItem : read_only_cell({});
        cell->setTextAlignment(int(columns_[column].alignment | Qt::AlignVCenter));
        setItem(row, column, cell);
    }

    auto* button = new QPushButton;
    button->setFocusPolicy(Qt::TabFocus); // a click must not change the selection
    connect(button, &QPushButton::clicked, this, [this, button] { report_click(*button); });
    setCellWidget(row, action_column(), button);
}

QPushButton& ZelActionTable::button(int row) const
{
    return *static_cast<QPushButton*>(cellWidget(row, action_column()));
}

void ZelActionTable::report_click(const QPushButton& clicked)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (&button(row) == &clicked)
            emit button_clicked(row);
    }
}

std::vector<int> ZelActionTable::selected_rows() const
{
    std::vector<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        if (selectionModel()->isSelected(model()->index(row, action_column())))
            rows.push_back(row);
    }
    return rows;
}

void ZelActionTable::select_rows(const std::vector<int>& rows, int current_row)
{
    QItemSelection selection;
    for (const int row : rows)
        selection.select(model()->index(row, 0), model()->index(row, action_column()));
    setCurrentCell(current_row, std::max(currentColumn(), 0), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ZelActionTable::fit_columns()
{
    for (int column = 0; column < columnCount(); ++column) {
        if (columns_[column].widest_text.isEmpty() && !isColumnHidden(column))
            resizeColumnToContents(column);
    }
}

int ZelActionTable::width_of(int column) const
{
    return isColumnHidden(column) ? hidden_widths_[column] : columnWidth(column);
}

void ZelActionTable::set_width(int column, int width)
{
    width = width < smallest_usable_width ? recovered_width : std::min(width, horizontalHeader()->maximumSectionSize());
    hidden_widths_[column] = width;
    setColumnWidth(column, width);
}

void ZelActionTable::show_column(int column, bool show)
{
    if (show != isColumnHidden(column))
        return;
    end_edit();
    const int width = width_of(column);
    setColumnHidden(column, !show);
    set_width(column, width);
    emit column_visibility_changed();
}

void ZelActionTable::add_column_actions(QMenu& menu, int column)
{
    QAction* hide = menu.addAction(tr("Hide this Column"), this, [this, column] { show_column(column, false); });
    hide->setEnabled(column >= 0 && columns_[column].hideable && !isColumnHidden(column));
    menu.addSeparator();

    QMenu* submenu = menu.addMenu(tr("Columns"));
    for (int index = 0; index < columnCount(); ++index) {
        const ZelActionColumn& entry = columns_[index];
        if (!entry.hideable)
            continue;
        QAction* action = submenu->addAction(entry.menu_title.isEmpty() ? entry.header : entry.menu_title, this,
                                             [this, index](bool checked) { show_column(index, checked); });
        action->setCheckable(true);
        action->setChecked(!isColumnHidden(index));
    }
}

// In a configuration Action stands before Comment and Trigger.
std::vector<int> ZelActionTable::stored_order() const
{
    std::vector<int> order(comment_column());
    std::iota(order.begin(), order.end(), 0);
    order.insert(order.end(), {action_column(), comment_column(), trigger_column()});
    return order;
}

void ZelActionTable::write_columns(PnxConfigGroup& group) const
{
    for (const int column : stored_order())
        group.write_int(QString("col_width_" + columns_[column].key), width_of(column));
    for (const int column : stored_order())
        group.write_bool(QString("col_visible_" + columns_[column].key), !isColumnHidden(column));
}

void ZelActionTable::read_columns(const PnxConfigGroup& group)
{
    for (int index = 0; index < columnCount(); ++index) {
        const ZelActionColumn& column = columns_[index];
        set_width(index, group.read_int(QString("col_width_" + column.key), width_of(index)));
        show_column(index, group.read_bool(QString("col_visible_" + column.key), column.visible_unless_stored));
    }
}

void ZelActionTable::showEvent(QShowEvent* event)
{
    ZelKeyboardAwareTable::showEvent(event);
    // The buttons matter most. The table has its final size only after the events that are waiting.
    if (!std::exchange(was_shown_, true))
        QTimer::singleShot(0, this, [this] { scrollTo(model()->index(0, action_column())); });
}

void ZelActionTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ZelKeyboardAwareTable::mouseDoubleClickEvent(event);
}
