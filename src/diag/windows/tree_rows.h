#pragma once

#include <QTreeWidget>

#include <vector>

/// The rows of a list without their children, in display order.
inline std::vector<QTreeWidgetItem*> top_level_rows(const QTreeWidget& view)
{
    std::vector<QTreeWidgetItem*> rows;
    for (int index = 0; index < view.topLevelItemCount(); ++index)
        rows.push_back(view.topLevelItem(index));
    return rows;
}
