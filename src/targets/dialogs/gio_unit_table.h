#pragma once

#include "targets/gio_units.h"
#include "widgets/cell_editors.h"
#include "widgets/keyboard_aware_table.h"

/// The mode of a unit: "OFF" or a mode of the table, all shown at once.
class GioModeDelegate : public ComboCellEditor {
    Q_OBJECT

public:
    explicit GioModeDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/// The values of the parameters that a unit's mode uses, each in a field of its own beside its name and unit.
class GioParamDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

/// The 32 I/O units of a GIO interface: mode, name and parameters. A change of mode keeps all values and only
/// changes which of them are shown.
class ZelDialogGioSettingsTable : public ZelKeyboardAwareTable {
    Q_OBJECT

public:
    enum Column { mode_column, name_column, parameters_column };
    /// The mode id in the mode cell, the 20 values in the parameter cell.
    static constexpr int value_role = Qt::UserRole;

    explicit ZelDialogGioSettingsTable(QWidget* parent = nullptr);

    void set_units(const GioUnits& units);
    GioUnits units() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                     const QVector<int>& roles = QVector<int>()) override;

private:
    void fit_parameters();
    void set_mode(int row, int mode);
    void mode_chosen(int row, int choice);

    bool scrolled_ = false;
};

/// The values of a parameter cell.
std::array<int, gio_parameter_count> gio_values_of(const QModelIndex& index);
