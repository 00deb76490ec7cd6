/*
 * Keeps the selection of a long list as one flag per row and lends the base selection model only
 * the rows near the viewport. A select command is split: the list's rows go into the flags, other
 * ranges to the base model. The committed flags combined with the rows of the latest command give
 * the effective selection, and its difference from the previous one is signalled. Paint, mouse and
 * key events refresh the lent rows before the view handles them, while insertions, removals and
 * resets in the item model keep the flags aligned with its rows.
 */
#include "diag/dialogs/entity_selection_model.h"

#include <QEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

namespace {

/// Applies a command's rows to flags: "Deselect" wins over "Toggle", which wins over "Select".
void merge_rows(std::vector<char>& flags, const std::vector<int>& rows, QItemSelectionModel::SelectionFlags command)
{
    // Rows index the flags directly, so they must lie within the list, and a row listed twice
    // would be toggled twice.
    for (const int row : rows) {
        if (command & QItemSelectionModel::Deselect)
            flags[std::size_t(row)] = 0;
        else if (command & QItemSelectionModel::Toggle)
            flags[std::size_t(row)] = !flags[std::size_t(row)];
        else if (command & QItemSelectionModel::Select)
            flags[std::size_t(row)] = 1;
    }
}

} // namespace

// The flags start empty and get their size only from inserted rows or a model reset, so the model
// has to be installed before the list is filled.
EntitySelectionModel::EntitySelectionModel(QTreeWidget& tree) : QItemSelectionModel(tree.model(), &tree), tree_(tree)
{
    QAbstractItemModel* items = tree.model();
    // The base model moves its ranges along with the rows: the mirror goes first, so that none stays behind.
    connect(items, &QAbstractItemModel::rowsAboutToBeInserted, this, &EntitySelectionModel::drop_mirror);
    connect(items, &QAbstractItemModel::rowsAboutToBeRemoved, this, &EntitySelectionModel::drop_mirror);
    // The flags are adjusted after the change, when list_parent() and the row count already
    // describe the new state.
    connect(items, &QAbstractItemModel::rowsInserted, this, &EntitySelectionModel::rows_inserted);
    connect(items, &QAbstractItemModel::rowsRemoved, this, &EntitySelectionModel::rows_removed);
    connect(items, &QAbstractItemModel::modelReset, this, &EntitySelectionModel::forget_rows);
    // Whatever asks the base model about a row, painting or a press, comes through one of these first.
    tree.viewport()->installEventFilter(this);
    tree.installEventFilter(this);
}

EntitySelectionModel* EntitySelectionModel::install(QTreeWidget& tree)
{
    // The view does not delete a replaced selection model, so it is remembered here and deleted
    // after the switch.
    QItemSelectionModel* previous = tree.selectionModel();
    auto* model = new EntitySelectionModel(tree);
    tree.setSelectionModel(model);
    // The tree connects its items' flags, and its signals "itemSelectionChanged" and "currentItemChanged" that follow
    // them, to the model it was built with only.
    connect(model, SIGNAL(selectionChanged(QItemSelection, QItemSelection)), &tree,
            SLOT(_q_selectionChanged(QItemSelection, QItemSelection)));
    // The slots are private to the tree, hence the connection by name, which is checked only at
    // run time.
    connect(model, SIGNAL(currentChanged(QModelIndex, QModelIndex)), &tree,
            SLOT(_q_emitCurrentItemChanged(QModelIndex, QModelIndex)));
    delete previous;
    return model;
}

QModelIndex EntitySelectionModel::list_parent() const
{
    return model()->index(0, 0);
}

// Expects ascending rows without duplicates and joins each run into one full-width range: 2, 3, 4,
// 7 become the ranges 2 to 4 and 7 to 7.
QItemSelection EntitySelectionModel::rows_selection(const std::vector<int>& rows) const
{
    QItemSelection selection;
    const QModelIndex parent = list_parent();
    const int last_column = std::max(model()->columnCount(parent) - 1, 0);
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        selection.append(QItemSelectionRange(model()->index(rows[first], 0, parent),
                                             model()->index(rows[last], last_column, parent)));
        first = last + 1;
    }
    return selection;
}

void EntitySelectionModel::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    // An invalid index adds no rows, but its command still takes effect, so Clear still clears.
    select(QItemSelection(index, index), command);
}

void EntitySelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex parent = list_parent();
    QItemSelection others;
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid())
            continue;
        if (parent.isValid() && range.parent() == parent) {
            // Columns are ignored: one selected cell selects its whole row.
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows.push_back(row);
        } else {
            others.append(range);
        }
    }
    // Clear has to reach the base model even without other ranges, or the tree's other items would
    // stay selected.
    if (!others.isEmpty() || command & Clear) {
        // The base model must not report the mirrored rows as changed.
        drop_mirror();
        QItemSelectionModel::select(others, command);
    }

    const std::vector<char> before = selected_;
    if (command & Clear) {
        std::fill(committed_.begin(), committed_.end(), 0);
        current_rows_.clear();
    }
    // A command without Current makes the previous provisional rows permanent. After Clear there
    // are none left to commit.
    if (!(command & Current)) {
        merge_rows(committed_, current_rows_, current_command_);
        current_rows_.clear();
    }
    if (command & (Toggle | Select | Deselect)) {
        // Several ranges can cover the same row; duplicates are removed so that Toggle flips it
        // once.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        current_rows_ = std::move(rows);
        current_command_ = command;
    }
    // Starting from the committed flags undoes the previous Current command. With row 3 committed,
    // toggling 2 to 4 selects 2 and 4; if the next such command covers 2 to 3, only 2 is selected
    // and 4 drops out again.
    selected_ = committed_;
    merge_rows(selected_, current_rows_, current_command_);

    std::vector<int> now_selected;
    std::vector<int> now_deselected;
    for (std::size_t row = 0; row < selected_.size(); ++row) {
        if (selected_[row] != before[row])
            (selected_[row] ? now_selected : now_deselected).push_back(int(row));
    }
    // The base model is updated before the signal, so that listeners asking it about rows in sight
    // get the new state.
    mirror_rows_in_sight();
    if (!now_selected.empty() || !now_deselected.empty())
        emit selectionChanged(rows_selection(now_selected), rows_selection(now_deselected));
}

void EntitySelectionModel::clear()
{
    // Goes through the flags first, which reports the deselected list rows; the base call then
    // also drops the current index.
    select(QItemSelection(), Clear);
    QItemSelectionModel::clear();
}

// Drops the selection without signals. The flags keep their size, since the rows themselves
// remain.
void EntitySelectionModel::reset()
{
    std::fill(committed_.begin(), committed_.end(), 0);
    std::fill(selected_.begin(), selected_.end(), 0);
    current_rows_.clear();
    mirrored_.clear();
    QItemSelectionModel::reset();
}

bool EntitySelectionModel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress: mirror_rows_in_sight(); break;
    default: break;
    }
    // The event is passed on, so the view still handles it, now with up-to-date rows.
    return QItemSelectionModel::eventFilter(watched, event);
}

void EntitySelectionModel::mirror_rows_in_sight()
{
    const QModelIndex parent = list_parent();
    std::vector<int> wanted;
    if (parent.isValid() && !selected_.empty()) {
        // A few rows beyond either edge, for a scroll that has not been painted yet.
        constexpr int margin_rows = 8;
        QModelIndex index = tree_.indexAt(QPoint(0, 0));
        for (int step = 0; step < margin_rows && tree_.indexAbove(index).isValid(); ++step)
            index = tree_.indexAbove(index);
        const int height = tree_.viewport()->height();
        int beyond = 0;
        // Walks down the displayed rows and stops after eight that start at or below the bottom
        // edge.
        for (; index.isValid() && beyond < margin_rows; index = tree_.indexBelow(index)) {
            if (tree_.visualRect(index).top() >= height)
                ++beyond;
            if (index.parent() == parent && is_row_selected(index.row()))
                wanted.push_back(index.row());
        }
        std::sort(wanted.begin(), wanted.end());
    }
    if (wanted == mirrored_)
        return;
    // Only the difference reaches the base model: going from 4, 5, 6 to 5, 6, 7 deselects 4 and
    // selects 7. Both lists must be sorted for this.
    std::vector<int> gone;
    std::set_difference(mirrored_.begin(), mirrored_.end(), wanted.begin(), wanted.end(), std::back_inserter(gone));
    std::vector<int> added;
    std::set_difference(wanted.begin(), wanted.end(), mirrored_.begin(), mirrored_.end(), std::back_inserter(added));
    // Scrolling changes what is mirrored, not what is selected, so listeners must not hear of it.
    const QSignalBlocker blocker(this);
    if (!gone.empty())
        QItemSelectionModel::select(rows_selection(gone), Deselect);
    if (!added.empty())
        QItemSelectionModel::select(rows_selection(added), Select);
    mirrored_ = std::move(wanted);
}

void EntitySelectionModel::drop_mirror()
{
    if (mirrored_.empty())
        return;
    const QSignalBlocker blocker(this);
    QItemSelectionModel::select(rows_selection(mirrored_), Deselect);
    mirrored_.clear();
}

void EntitySelectionModel::rows_inserted(const QModelIndex& parent, int first, int last)
{
    // A new top-level item at position 0 becomes the list, so the flags are rebuilt for its rows.
    // Insertions elsewhere do not concern them.
    if (!parent.isValid() || parent != list_parent()) {
        if (!parent.isValid() && first == 0)
            forget_rows();
        return;
    }
    const auto count = std::size_t(last - first + 1);
    committed_.insert(committed_.begin() + first, count, 0);
    selected_.insert(selected_.begin() + first, count, 0);
    // Provisional rows move with their items: inserting rows 2 to 3 turns 1, 2, 5 into 1, 4, 7.
    // The new rows start unselected.
    for (int& row : current_rows_) {
        if (row >= first)
            row += int(count);
    }
    mirrored_.clear();
}

void EntitySelectionModel::rows_removed(const QModelIndex& parent, int first, int last)
{
    // With the first top-level item gone, the next one, if any, takes its place as the list.
    if (!parent.isValid() && first == 0) {
        forget_rows();
        return;
    }
    if (parent != list_parent())
        return;
    committed_.erase(committed_.begin() + first, committed_.begin() + last + 1);
    selected_.erase(selected_.begin() + first, selected_.begin() + last + 1);
    std::vector<int> kept;
    // Removed rows drop out and later ones move up: removing 2 to 3 turns 1, 2, 5 into 1, 3.
    for (const int row : current_rows_) {
        if (row < first)
            kept.push_back(row);
        else if (row > last)
            kept.push_back(row - (last - first + 1));
    }
    current_rows_ = std::move(kept);
    mirrored_.clear();
}

// Starts over with one cleared flag for each row of the current list, or with none when the tree
// has no top-level item. No selectionChanged is emitted.
void EntitySelectionModel::forget_rows()
{
    committed_.clear();
    selected_.clear();
    current_rows_.clear();
    mirrored_.clear();
    if (const QModelIndex parent = list_parent(); parent.isValid()) {
        const auto count = std::size_t(model()->rowCount(parent));
        committed_.assign(count, 0);
        selected_.assign(count, 0);
    }
}
