#pragma once

#include "widgets/graph/graph_region.h"

class QGraphCrossing;

/// One of the two dotted lines of a measurement cursor. A vertical line moves horizontally, and the other way round.
class QGraphCursor : public QGraphRegion {
    Q_OBJECT

public:
    QGraphCursor(QGraphWindow* window, Qt::Orientation orientation);

    /// The crossing that follows the line.
    void set_crossing(QGraphCrossing* crossing) { crossing_ = crossing; }

    void set_geometry(const QRect& geometry) override;
    void size_changed() override {}
    int width_hint() const override;
    int height_hint() const override;
    void paint(QPainter* painter, const QRect& update_area) override;

public slots:
    /// Lets the dots march on by one pixel.
    void indicate_activity();

private:
    bool is_vertical() const { return orientation_ == Qt::Vertical; }

    Qt::Orientation orientation_;
    QGraphCrossing* crossing_ = nullptr;
    int phase_ = 0;
};
