#pragma once

#include <QItemSelectionModel>

#include <vector>

class QTreeWidget;

/// The selection of a tree whose first top-level item holds a long list of rows, such as 50,000 entities.
///
/// A selection model keeps one range per run of selected rows and looks through all of them for every cell it paints,
/// so alternating selected rows make every click and repaint crawl. This one keeps the list's rows as one flag each
/// and hands the base model only the rows in sight, which is all that the view asks it about. Whole rows are
/// selected; the other items of the tree stay with the base model.
///
/// Non-virtual queries of the base model (`selection`, `selectedIndexes`, `QTreeWidget::selectedItems`) see only the
/// rows in sight: ask `is_row_selected` and the items' `isSelected` instead.
class EntitySelectionModel : public QItemSelectionModel {
    Q_OBJECT

public:
    /// Replaces the tree's selection model and keeps the signals of the tree and of its items working.
    static EntitySelectionModel* install(QTreeWidget& tree);

    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    void clear() override;
    void reset() override;

    /// Whether a row of the list is selected, shown or not.
    bool is_row_selected(int row) const { return row >= 0 && row < int(selected_.size()) && selected_[row]; }
    int row_count() const { return int(selected_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EntitySelectionModel(QTreeWidget& tree);

    QModelIndex list_parent() const;
    QItemSelection rows_selection(const std::vector<int>& rows) const;
    /// Gives the base model exactly the selected rows in sight, without signals.
    void mirror_rows_in_sight();
    void drop_mirror();
    void rows_inserted(const QModelIndex& parent, int first, int last);
    void rows_removed(const QModelIndex& parent, int first, int last);
    void forget_rows();

    QTreeWidget& tree_;
    std::vector<char> committed_;
    std::vector<char> selected_;
    /// The rows of the last command with "Current", which a further such command replaces.
    std::vector<int> current_rows_;
    QItemSelectionModel::SelectionFlags current_command_;
    std::vector<int> mirrored_;
};
