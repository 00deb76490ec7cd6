#pragma once

// The items of a signal table, and the delegate that edits its numbers and paints its bars.

#include "windows/signal_table/signal_range.h"

#include <QStyledItemDelegate>
#include <QTableWidgetItem>

#include <functional>
#include <optional>

namespace signal_column {
enum : int { name, raw, physical, unit, range, count };
}

/// A name or a unit, which knows the signal of its row.
class SignalTableTextItem : public QTableWidgetItem {
public:
    SignalTableTextItem(const std::string& text, const CANdbSignal& signal);

    const CANdbSignal& signal() const { return signal_; }

private:
    const CANdbSignal& signal_;
};

/// A raw or a physical value. It sorts by its number.
class SignalTableNumberItem : public QTableWidgetItem {
public:
    SignalTableNumberItem(bool editable, bool integer);

    void set_number(double number, const QString& text);
    /// Shows "NA" and disables the cell.
    void set_unavailable();

    bool operator<(const QTableWidgetItem& other) const override;

private:
    void show(const QString& text, bool enabled);

    std::optional<double> number_;
};

/// A bar for the place of a value in its range, which grows with the values that leave it.
class SignalTableRangeItem : public QTableWidgetItem {
public:
    explicit SignalTableRangeItem(const CANdbSignal& signal);

    /// Nothing empties the bar.
    void set_value(std::optional<double> physical);

    bool operator<(const QTableWidgetItem& other) const override;

private:
    SignalRange range_;
};

class SignalTableDelegate : public QStyledItemDelegate {
public:
    /// Gets what the user has typed into a cell, in place of the cell.
    using Commit = std::function<void(const QModelIndex& cell, const QString& text)>;

    SignalTableDelegate(QObject* parent, Commit commit) : QStyledItemDelegate(parent), commit_(std::move(commit)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override;

private:
    Commit commit_;
};
