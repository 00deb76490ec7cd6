#include "widgets/header_tool_tip.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

ZelHeaderToolTip::ZelHeaderToolTip(QHeaderView* header) : QObject(header), header_(header)
{
    header->viewport()->installEventFilter(this);
}

bool ZelHeaderToolTip::eventFilter(QObject* /*watched*/, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const int section = header_->logicalIndexAt(help->pos());
    const QRect area(header_->sectionViewportPosition(section), 0, header_->sectionSize(section), header_->height());
    QToolTip::showText(help->globalPos(), tips_.value(section), header_->viewport(), area);
    return true;
}
