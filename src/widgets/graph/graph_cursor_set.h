#pragma once

#include "widgets/graph/graph_crossing.h"
#include "widgets/graph/graph_cursor.h"
#include "widgets/graph/graph_legend.h"

#include <array>

/// One measurement cursor: two lines, their crossing and the legend line that shows its position.
class QGraphCursorSet {
public:
    /// `thirds` says where in the plot the cursor starts: after one third or after two.
    QGraphCursorSet(QGraphWindow* window, const QString& name, const QColor& color, int thirds);

    QGraphCrossing& crossing() { return crossing_; }
    QGraphLegend& legend() { return legend_; }
    std::array<QGraphRegion*, 4> regions() { return {&vertical_, &horizontal_, &crossing_, &legend_}; }

    /// Gives the crossing its starting values on the x axis and on `y_axis`, which may be null.
    void reset(QGraphYAxis* y_axis);
    /// Moves the parts to where the crossing's values lie in the present layout.
    void place();
    void set_visible(bool visible);
    void indicate_activity();

private:
    int crossing_y() const;

    QGraphWindow* window_;
    int thirds_;
    QGraphCursor vertical_;
    QGraphCursor horizontal_;
    QGraphCrossing crossing_;
    QGraphLegend legend_;
};
