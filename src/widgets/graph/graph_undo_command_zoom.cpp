#include "widgets/graph/graph_undo_command_zoom.h"

QGraphUndoCommandZoom::QGraphUndoCommandZoom(QGraphAxis* axis, const QGraphRange& new_range, const QString& description)
    : QUndoCommand(description), axis_(axis), epoch_(axis->epoch()), old_range_(axis->range()), new_range_(new_range)
{
}

bool QGraphUndoCommandZoom::mergeWith(const QUndoCommand* following)
{
    const auto* zoom = dynamic_cast<const QGraphUndoCommandZoom*>(following);
    if (!zoom || zoom->axis_ != axis_ || zoom->epoch_ != epoch_)
        return false;
    new_range_ = zoom->new_range_;
    return true;
}

void QGraphUndoCommandZoom::apply(const QGraphRange& range)
{
    if (axis_ && axis_->epoch() == epoch_)
        axis_->set_range(range.upper, range.lower);
}
