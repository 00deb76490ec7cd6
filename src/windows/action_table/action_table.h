#pragma once

#include "widgets/keyboard_aware_table.h"

#include <functional>
#include <vector>

class PnxConfigGroup;
class QPushButton;

struct ZelActionColumn {
    QString key; ///< stored as "col_width_<key>" and "col_visible_<key>"
    QString header;
    QString tip;
    QString menu_title{}; ///< where it differs from the header
    Qt::Alignment alignment = Qt::AlignLeft;
    bool hideable = true;
    bool visible = true;
    bool visible_unless_stored = true; ///< in a configuration that does not tell
    QString widest_text{};             ///< sets the width; without one the column is fitted to the first row
};

/// The table of the send and replay windows: columns that can be hidden, editors, and a button at the end of each row.
/// It holds only texts; an editor is filled from, and commits to, the row behind them.
class ZelActionTable : public ZelKeyboardAwareTable {
    Q_OBJECT

public:
    using EditorFactory = std::function<QWidget*(int row, QWidget* parent)>;
    using EditorCommit = std::function<void(int row, const QWidget& editor)>;

    /// Appends the columns Comment, Trigger and Action to the given ones.
    ZelActionTable(QWidget* parent, std::vector<ZelActionColumn> columns, const QString& action_tip);

    int comment_column() const { return columnCount() - 3; }
    int trigger_column() const { return columnCount() - 2; }
    int action_column() const { return columnCount() - 1; }

    /// Makes a column editable, before there are rows. A combo box commits as soon as an entry is chosen.
    void set_editor(int column, EditorFactory create, EditorCommit commit);

    void append_row();
    QPushButton& button(int row) const;
    /// In ascending order.
    std::vector<int> selected_rows() const;
    void select_rows(const std::vector<int>& rows, int current_row);
    void fit_columns();

    void show_column(int column, bool show);
    /// Adds "Hide this Column" for that column, which may be -1, and the submenu "Columns".
    void add_column_actions(QMenu& menu, int column);
    void write_columns(PnxConfigGroup& group) const;
    void read_columns(const PnxConfigGroup& group);

signals:
    void button_clicked(int row);
    void column_visibility_changed();

protected:
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    /// Also of a hidden column.
    int width_of(int column) const;
    void set_width(int column, int width);
    std::vector<int> stored_order() const;
    void report_click(const QPushButton& clicked);

    std::vector<ZelActionColumn> columns_;
    std::vector<int> hidden_widths_;
    bool was_shown_ = false;
};
