#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QTableWidgetItem;
class QValidator;

/// Edits a cell with a combo box, which is filled each time it opens and commits as soon as an entry is chosen.
class ComboCellEditor : public QStyledItemDelegate {
    Q_OBJECT

public:
    ComboCellEditor(QObject* parent, QString editor_name, std::function<QStringList()> choices);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    /// After the cell has taken the text, also when that is the one it had.
    void chosen(int row, int choice) const;

private:
    QString editor_name_;
    std::function<QStringList()> choices_;
};

/// Edits a cell with a frameless line edit that refuses what the validator refuses.
class ValidatedCellEditor : public QStyledItemDelegate {
public:
    /// Takes the validator over.
    ValidatedCellEditor(QObject* parent, QString editor_name, QValidator* validator);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override;

private:
    QString editor_name_;
    QValidator* validator_;
};

/// A cell that can be selected but not edited, for `QTableWidget::setItem`.
QTableWidgetItem* read_only_cell(const QString& text);
