#include "widgets/keyboard_aware_table.h"

#include <QKeyEvent>

ZelKeyboardAwareTable::ZelKeyboardAwareTable(QWidget* parent, const QString& name) : QTableWidget(parent)
{
    setObjectName(name);
    setTabKeyNavigation(true);
}

void ZelKeyboardAwareTable::end_edit()
{
    // Leaving a cell is what makes the view commit and close its editor.
    if (state() == EditingState)
        currentChanged({}, currentIndex());
}

void ZelKeyboardAwareTable::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Delete)
        emit delete_key_pressed();
    QTableWidget::keyPressEvent(event);
}
