#include "diag/dialogs/entity_selection_model.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gmock/gmock.h>

namespace {

constexpr int row_count = 400;

/// A tree of one item with 400 rows, every even one selected, shown small enough to scroll.
class EntitySelection : public testing::Test {
protected:
    EntitySelection()
    {
        tree.setColumnCount(2);
        tree.setSelectionMode(QAbstractItemView::MultiSelection);
        tree.setUniformRowHeights(true);
        model = EntitySelectionModel::install(tree);
        root = new QTreeWidgetItem(QStringList("Measurements"));
        tree.addTopLevelItem(root);
        QList<QTreeWidgetItem*> items;
        for (int row = 0; row < row_count; ++row)
            items.append(new QTreeWidgetItem(QStringList{QString("sig_%1").arg(row), "x"}));
        root->addChildren(items);
        root->setExpanded(true);
        QItemSelection even;
        for (int row = 0; row < row_count; row += 2)
            even.select(index(row), index(row, 1));
        model->select(even, QItemSelectionModel::Select);
        tree.resize(300, 200);
        tree.show();
        QApplication::processEvents();
    }

    QModelIndex index(int row, int column = 0) const
    {
        return tree.model()->index(row, column, tree.model()->index(0, 0));
    }

    /// The rows that the flags, the items and what the view paints (the base model) call selected; fails on a
    /// disagreement.
    std::vector<int> selected_rows()
    {
        tree.grab();
        std::vector<int> rows;
        const QItemSelectionModel& painted = *model;
        for (int row = 0; row < row_count; ++row) {
            const bool selected = model->is_row_selected(row);
            EXPECT_EQ(root->child(row)->isSelected(), selected) << row;
            if (tree.visualRect(index(row)).intersects(tree.viewport()->rect())) {
                for (const int column : {0, 1})
                    EXPECT_EQ(painted.isSelected(index(row, column)), selected) << row;
            }
            if (selected)
                rows.push_back(row);
        }
        return rows;
    }

    void mouse(QEvent::Type type, int row)
    {
        const QPoint position = tree.visualRect(index(row)).center();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, position, tree.viewport()->mapToGlobal(position),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &event);
    }

    void click(int row)
    {
        mouse(QEvent::MouseButtonPress, row);
        mouse(QEvent::MouseButtonRelease, row);
    }

    QTreeWidget tree;
    EntitySelectionModel* model = nullptr;
    QTreeWidgetItem* root = nullptr;
};

std::vector<int> even_rows_but(std::initializer_list<int> toggled)
{
    std::vector<int> rows;
    for (int row = 0; row < row_count; ++row) {
        const bool flip = std::find(toggled.begin(), toggled.end(), row) != toggled.end();
        if ((row % 2 == 0) != flip)
            rows.push_back(row);
    }
    return rows;
}

TEST_F(EntitySelection, WhatIsPaintedFollowsTheRowsWhereverTheListScrolls)
{
    EXPECT_EQ(selected_rows(), even_rows_but({}));
    QSignalSpy changes(&tree, &QTreeWidget::itemSelectionChanged);
    for (const int row : {200, 399, 3}) {
        tree.scrollToItem(root->child(row));
        click(row);
    }
    EXPECT_EQ(changes.count(), 3);
    QSignalSpy current_changes(&tree, &QTreeWidget::currentItemChanged);
    tree.setCurrentItem(root->child(5), 0, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(current_changes.count(), 1);
    EXPECT_EQ(selected_rows(), even_rows_but({200, 399, 3}));
    root->child(3)->setSelected(false);
    root->child(200)->setSelected(true);
    EXPECT_EQ(selected_rows(), even_rows_but({399}));
}

TEST_F(EntitySelection, DraggingDeselectsTheSweptRowsAndSelectAllTakesEvery)
{
    mouse(QEvent::MouseButtonPress, 4);
    mouse(QEvent::MouseMove, 5);
    mouse(QEvent::MouseMove, 7);
    // The press decides: the swept rows are all deselected. Backing up gives the rows no longer swept back.
    mouse(QEvent::MouseMove, 6);
    mouse(QEvent::MouseButtonRelease, 6);
    EXPECT_EQ(selected_rows(), even_rows_but({4, 6}));

    QTest::keyClick(&tree, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected_rows().size(), std::size_t(row_count));
    EXPECT_TRUE(root->isSelected());
}

TEST_F(EntitySelection, RowsKeepTheirFlagsWhenOthersComeAndGoAndNoneSurvivesAClear)
{
    root->insertChild(0, new QTreeWidgetItem(QStringList("new")));
    delete root->takeChild(row_count);
    // Every odd row now, the new first one included.
    std::vector<int> odd;
    for (int row = 1; row < row_count; row += 2)
        odd.push_back(row);
    EXPECT_EQ(selected_rows(), odd);

    tree.clear();
    EXPECT_EQ(model->row_count(), 0);
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_FALSE(model->hasSelection());
}

} // namespace
