/*
 * Provides table cell editors: a combo box that commits as soon as an entry is picked, a line edit
 * with a validator, and a cell that cannot be edited. The view drives the delegates through
 * create, fill and store.
 */
#include "widgets/cell_editors.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidgetItem>

ComboCellEditor::ComboCellEditor(QObject* parent, QString editor_name, std::function<QStringList()> choices)
    : QStyledItemDelegate(parent), editor_name_(std::move(editor_name)), choices_(std::move(choices))
{
}

QWidget* ComboCellEditor::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(editor_name_);
    // The choices are fetched anew for each editor, so they may change between two edits.
    combo->addItems(choices_());
    // Qt makes the factory const, although editors report through the delegate's signals.
    auto* self = const_cast<ComboCellEditor*>(this);
    // `activated` reports picks by the user, not `setCurrentIndex()`. Committing must precede
    // closing, as the view reads the combo box while storing.
    connect(combo, qOverload<int>(&QComboBox::activated), self, [self, combo] {
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void ComboCellEditor::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    // A text that isn't among the choices gives -1, so nothing is selected, and `setModelData`
    // then leaves the cell alone.
    combo->setCurrentIndex(combo->findText(index.data().toString()));
}

void ComboCellEditor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* combo = static_cast<QComboBox*>(editor);
    const int choice = combo->currentIndex();
    if (choice < 0)
        return;
    model->setData(index, combo->currentText());
    // Emitted after the model was written, so receivers already find the new text there.
    emit chosen(index.row(), choice);
}

ValidatedCellEditor::ValidatedCellEditor(QObject* parent, QString editor_name, QValidator* validator)
    : QStyledItemDelegate(parent), editor_name_(std::move(editor_name)), validator_(validator)
{
    // The delegate takes ownership; its line edits share this one validator, which must not be
    // null.
    validator_->setParent(this);
}

QWidget* ValidatedCellEditor::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(editor_name_);
    edit->setFrame(false);
    edit->setValidator(validator_);
    return edit;
}

QTableWidgetItem* read_only_cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Removes only the editable flag, so the cell can still be selected.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}
