/*
 * Shows a device's inputs as table rows and reads them back. A number or mode cell holds two
 * things: a text to look at and, under `value_role`, the value that counts. `set_channels` fills
 * both, the delegates renew both after an edit, and `get_channels` reads these cells by the role
 * alone, so the rounding of the shown text does not get into the settings.
 */
#include "targets/dialogs/channel_table.h"

#include "widgets/number_validator.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>

ChannelNumberDelegate::ChannelNumberDelegate(QObject* parent)
    : ValidatedCellEditor(parent, "le", with_plain_numbers(new QDoubleValidator))
{
}

void ChannelNumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Starts from the shown text rather than the exact double; `setModelData` compares with that
    // same text to see whether anything was typed.
    static_cast<QLineEdit*>(editor)->setText(index.data().toString());
}

// A text that was not changed leaves the exact value alone.
void ChannelNumberDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    // A factor of 1.23456789 is shown as 1.23457. Without this return, opening and closing the
    // editor would store the rounded number.
    if (text == index.data().toString())
        return;
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Text that is no number, such as an empty one, counts as 0. The value is stored as typed and
    // only its text is shortened: 0.123456789 stays whole and shows as 0.123457.
    model->setData(index, ok ? value : 0.0, ZelDialogChannelTable::value_role);
    model->setData(index, ZelDialogChannelTable::number_text(ok ? value : 0.0));
}

namespace {

/// Offers the choices of the cell's row, and keeps the choice in the item, so that it is read back without looking
/// the text up.
class ChannelModeDelegate : public ComboCellEditor {
public:
    // The base class gets an empty list because the choices depend on the row, which is known only
    // when an editor is made.
    ChannelModeDelegate(QObject* parent, std::function<QStringList(int)> choices)
        : ComboCellEditor(parent, "mode", [] { return QStringList(); }), choices_(std::move(choices))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(ComboCellEditor::createEditor(parent, option, index));
        // Qt calls `setEditorData` right after this method, so the choices have to be in the box
        // by then.
        combo->addItems(choices_(index.row()));
        return combo;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        ComboCellEditor::setModelData(editor, model, index);
        // A box with nothing selected reports -1; the cell then keeps the choice it had.
        if (const int choice = static_cast<QComboBox*>(editor)->currentIndex(); choice >= 0)
            model->setData(index, choice, ZelDialogChannelTable::value_role);
    }

private:
    std::function<QStringList(int)> choices_;
};

// Makes a cell whose text cannot be edited; a new item is editable by default. The caller has to
// put it into the table, which then owns it.
QTableWidgetItem* fixed_cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

ZelDialogChannelTable::ZelDialogChannelTable(QWidget* parent, const std::array<ChannelModeColumn, 2>& modes)
    : ZelKeyboardAwareTable(parent, "table_channels"), modes_(modes)
{
    setColumnCount(column_count);
    setHorizontalHeaderLabels({tr("Active"), tr("Name"), modes[0].header, modes[1].header, tr("Unit"), tr("Factor"),
                               tr("Offset"), tr("Parameters"), tr("Comment")});
    setRowCount(device_channel_count);
    // Both number columns share this delegate. The view does not take ownership of delegates, so
    // the parent passed here is what deletes them.
    auto* number = new ChannelNumberDelegate(this);
    setItemDelegateForColumn(factor_column, number);
    setItemDelegateForColumn(offset_column, number);
    for (int mode = 0; mode < 2; ++mode)
        setItemDelegateForColumn(first_mode_column + mode, new ChannelModeDelegate(this, modes[mode].choices));
    QHeaderView* header = horizontalHeader();
    // Every column is as wide as its texts, so that none is cut; the comment takes the room that is left.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for all sections, which would otherwise overwrite this column's mode.
    header->setSectionResizeMode(comment_column, QHeaderView::Stretch);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
}

QString ZelDialogChannelTable::number_text(double value)
{
    // Six significant digits with a decimal point in any locale: 1234567 becomes 1.23457e+06.
    return QLocale::c().toString(value, 'g', 6);
}

// May be called again: `setItem` deletes the cell that was there before.
void ZelDialogChannelTable::set_channels(const DeviceChannels& channels)
{
    for (int row = 0; row < rowCount() && row < device_channel_count; ++row) {
        const DeviceChannel& channel = channels[row];
        QTableWidgetItem* active = fixed_cell(tr("Enabled"));
        active->setFlags(active->flags() | Qt::ItemIsUserCheckable);
        active->setCheckState(channel.active ? Qt::Checked : Qt::Unchecked);
        setItem(row, active_column, active);
        setItem(row, name_column, new QTableWidgetItem(channel.name));
        for (int mode = 0; mode < 2; ++mode) {
            const int column = first_mode_column + mode;
            // The empty cell has to be in place first, because `set_mode` writes into it without
            // checking that it exists.
            setItem(row, column, new QTableWidgetItem);
            set_mode(row, column, channel.modes[mode]);
        }
        setItem(row, unit_column, new QTableWidgetItem(channel.unit));
        for (const auto& [column, value] :
             {std::pair{factor_column, channel.factor}, {offset_column, channel.offset}}) {
            auto* cell = new QTableWidgetItem(number_text(value));
            cell->setData(value_role, value);
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(row, column, cell);
        }
        setItem(row, parameters_column, new QTableWidgetItem(channel.parameters));
        setItem(row, comment_column, new QTableWidgetItem(channel.comment));
    }
}

void ZelDialogChannelTable::set_mode(int row, int column, int choice)
{
    const auto& mode = modes_[column - first_mode_column];
    const QStringList choices = mode.choices(row);
    QTableWidgetItem* cell = item(row, column);
    // A choice outside the list shows as an empty cell, but its number is kept: with three
    // choices, a stored 7 is still read back as 7.
    cell->setText(choice >= 0 && choice < choices.size() ? choices[choice] : QString());
    cell->setData(value_role, choice);
}

bool ZelDialogChannelTable::get_channels(DeviceChannels& channels) const
{
    bool changed = false;
    // Writes a field only if it differs and remembers that one did. Comparing doubles with `!=`
    // works here because an unedited cell returns the very double it was given.
    const auto take = [&changed](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    for (int row = 0; row < rowCount() && row < device_channel_count; ++row) {
        DeviceChannel& channel = channels[row];
        take(channel.active, is_active(row));
        take(channel.name, text_at(row, name_column));
        take(channel.parameters, text_at(row, parameters_column));
        take(channel.comment, text_at(row, comment_column));
        take(channel.unit, text_at(row, unit_column));
        take(channel.modes[0], value_at(row, first_mode_column));
        take(channel.modes[1], value_at(row, second_mode_column));
        const QTableWidgetItem* factor = item(row, factor_column);
        const QTableWidgetItem* offset = item(row, offset_column);
        take(channel.factor, factor ? factor->data(value_role).toDouble() : 0.0);
        take(channel.offset, offset ? offset->data(value_role).toDouble() : 0.0);
    }
    return changed;
}

// Only active rows count, so inactive ones may repeat a name. Two active inputs of one name would
// end up sharing one signal, as signals are found by name. Two empty names are duplicates as well.
// The message counts lines from 1: rows 4 and 1 are reported as 5 and 2.
QString ZelDialogChannelTable::check_names(bool one_needed) const
{
    int active_rows = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (!is_active(row))
            continue;
        ++active_rows;
        for (int earlier = 0; earlier < row; ++earlier) {
            if (is_active(earlier) && text_at(earlier, name_column) == text_at(row, name_column))
                return tr("Duplicate channel names in line %1 and %2 !").arg(row + 1).arg(earlier + 1);
        }
    }
    if (one_needed && active_rows == 0)
        return tr("Please enable at least one channel !");
    return {};
}

// Once shown, the last column is brought into view, so that the comments can be read at once.
void ZelDialogChannelTable::showEvent(QShowEvent* event)
{
    ZelKeyboardAwareTable::showEvent(event);
    // A timer of 0 runs once control is back in the event loop, after the pending show event. With
    // `this` as its context, the call is dropped if the table is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (rowCount() > 0 && columnCount() > 0)
            scrollToItem(item(0, columnCount() - 1));
    });
}

bool ZelDialogChannelTable::is_active(int row) const
{
    const QTableWidgetItem* cell = item(row, active_column);
    return cell && cell->checkState() == Qt::Checked;
}

QString ZelDialogChannelTable::text_at(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

int ZelDialogChannelTable::value_at(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    // A missing cell, or one without a stored number, gives 0, the first choice.
    return cell ? cell->data(value_role).toInt() : 0;
}
