#include "core/main_window/workspace.h"

#include <QMouseEvent>

ZelWorkspace::ZelWorkspace(int id, QWidget* parent) : QMdiArea(parent), id_(id)
{
    setBackground(QColor(Qt::darkGray));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The press has opened the menu already; the main window must not follow with its list of docks.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void ZelWorkspace::mousePressEvent(QMouseEvent* event)
{
    // Presses that a window leaves unused arrive here too.
    if (event->button() == Qt::RightButton && !viewport()->childAt(event->pos()))
        emit right_button_pressed(event->globalPos());
    else
        QMdiArea::mousePressEvent(event);
}
