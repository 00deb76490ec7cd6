#pragma once

#include "widgets/graph/graph_region.h"

#include <QPointer>

class QMouseEvent;
class QWheelEvent;

/// Turns a graph's mouse and wheel input into selecting, moving, scrolling and zooming, as the regions' flags allow.
class QGraphMouse {
public:
    explicit QGraphMouse(QGraphWindow& window) : window_(window) {}

    void press(const QMouseEvent& event);
    void move(const QMouseEvent& event);
    void release();
    void double_click(const QMouseEvent& event);
    /// Returns whether a region took the event.
    bool wheel(const QWheelEvent& event);

private:
    /// The region at a point; where curves share an area, the one that passes close by, if any does.
    QGraphRegion* region_for_click(const QPoint& point) const;
    void select(QGraphRegion& region, bool extend);
    void start_rubber_band(const QPoint& point);
    void stretch_rubber_band(const QPoint& point);
    void hover(const QPoint& point);
    void drag(QGraphRegion& region, const QPoint& point, bool scaling);

    QGraphWindow& window_;
    QPoint press_position_;
    QPoint last_position_;
    QPointer<QGraphRegion> grabbed_;
};
