#pragma once

#include "widgets/graph/graph_modes.h"

#include <QLine>

#include <vector>

class QGraphSignal;

/// The lines that show a stretch of a curve in its draw mode.
class QGraphCurveShape {
public:
    /// Collects what is needed to paint the window's pixel columns from `left` to `right`.
    QGraphCurveShape(const QGraphSignal& signal, int left, int right);

    const std::vector<QLine>& lines() const { return lines_; }

    /// Whether the mode joins consecutive samples directly.
    static bool has_straight_lines(QGraphDrawMode mode);

private:
    void add_entry(const QPoint& entry, const QPoint& first);
    void add_connection(const QPoint& from, const QPoint& to);
    void add_sample(const QPoint& point);

    QGraphDrawMode mode_;
    int zero_line_;
    std::vector<QLine> lines_;
};
