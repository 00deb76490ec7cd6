#pragma once

#include "targets/channel_settings.h"
#include "widgets/cell_editors.h"
#include "widgets/keyboard_aware_table.h"

#include <functional>

/// Edits a number cell: a line edit named "le" that takes only numbers, in any locale the way files write them. The
/// cell keeps the double itself, so that one never edited keeps its exact value.
class ChannelNumberDelegate : public ValidatedCellEditor {
    Q_OBJECT

public:
    explicit ChannelNumberDelegate(QObject* parent);

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

/// One of the two mode columns of the table: its header and, for each row, its choices.
struct ChannelModeColumn {
    QString header;
    std::function<QStringList(int row)> choices;
};

/// The inputs of a measuring device, a row each: active, name, the two modes, unit, factor, offset, parameters and
/// comment.
class ZelDialogChannelTable : public ZelKeyboardAwareTable {
    Q_OBJECT

public:
    enum Column {
        active_column,
        name_column,
        first_mode_column,
        second_mode_column,
        unit_column,
        factor_column,
        offset_column,
        parameters_column,
        comment_column,
        column_count
    };
    /// The double of a number cell and the choice of a mode cell.
    static constexpr int value_role = Qt::UserRole;

    ZelDialogChannelTable(QWidget* parent, const std::array<ChannelModeColumn, 2>& modes);

    void set_channels(const DeviceChannels& channels);
    /// Writes the rows back; true when any field changed. Commit an open editor first (`end_edit`).
    bool get_channels(DeviceChannels& channels) const;
    /// The complaint about the active rows' names, or an empty text: duplicate names, or, when `one_needed`, none.
    QString check_names(bool one_needed) const;

    /// The text of a number cell.
    static QString number_text(double value);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void set_mode(int row, int column, int choice);
    bool is_active(int row) const;
    QString text_at(int row, int column) const;
    int value_at(int row, int column) const;

    std::array<ChannelModeColumn, 2> modes_;
};
