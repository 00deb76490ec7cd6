#pragma once

#include "widgets/graph/graph_axis.h"

#include <QPointer>
#include <QUndoCommand>

/// One change of an axis's range. Consecutive changes of the same axis merge into one step; a step does nothing once
/// its axis is gone or has started a new epoch.
class QGraphUndoCommandZoom : public QUndoCommand {
public:
    QGraphUndoCommandZoom(QGraphAxis* axis, const QGraphRange& new_range, const QString& description);

    void redo() override { apply(new_range_); }
    void undo() override { apply(old_range_); }
    int id() const override { return zoom_command_id; }
    bool mergeWith(const QUndoCommand* following) override;

private:
    static constexpr int zoom_command_id = 1;

    void apply(const QGraphRange& range);

    QPointer<QGraphAxis> axis_;
    int epoch_;
    QGraphRange old_range_;
    QGraphRange new_range_;
};
