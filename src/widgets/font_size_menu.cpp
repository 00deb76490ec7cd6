/*
 * Adds a checkable entry for each fixed size and connects a copy of `choose` to all but the
 * present one.
 */
#include "widgets/font_size_menu.h"

#include <QCoreApplication>
#include <QMenu>

void add_font_size_menu(QMenu& menu, int present_points, const std::function<void(int)>& choose)
{
    QMenu* sizes = menu.addMenu(QCoreApplication::translate("FontSizeMenu", "Font Size"));
    for (const int points : {5, 6, 7, 8, 10, 11, 12, 14, 16}) {
        QAction* action = sizes->addAction(QString::number(points));
        action->setCheckable(true);
        // A present size outside the list, such as 9, leaves every entry unchecked.
        action->setChecked(points == present_points);
        if (points != present_points)
            QObject::connect(action, &QAction::triggered, [choose, points] { choose(points); });
    }
}
