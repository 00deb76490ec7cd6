#pragma once

#include "widgets/graph/graph_region.h"
#include "widgets/graph/graph_signal.h"

#include <QPointer>

class QUndoStack;

/// The rectangle that the user drags over a curve. A double click zooms the curve's axes to it.
class QGraphRubber : public QGraphRegion {
    Q_OBJECT

public:
    QGraphRubber(QGraphWindow* window, QUndoStack* stack);

    /// The signal whose area bounds the band and whose axes it zooms.
    QGraphSignal* target() const { return target_; }
    void set_target(QGraphSignal* signal) { target_ = signal; }

    void set_geometry(const QRect& geometry) override;
    void set_visible(bool visible) override;
    void move_by(int dx, int dy) override;
    /// When drawing ends, a band too small to be meant disappears.
    void set_state_flag(bool drawing) override;
    void double_click_action() override;
    int width_hint() const override { return geometry().width(); }
    int height_hint() const override { return geometry().height(); }
    void paint(QPainter* painter, const QRect& update_area) override;
    QRect paint_area() const override { return with_rounding_margin(geometry()); }

private:
    QPointer<QGraphSignal> target_;
    QUndoStack* undo_stack_;
};
