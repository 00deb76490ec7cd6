#pragma once

#include <QChar>
#include <QPalette>
#include <QPoint>

class QPainter;

/// Draws characters as seven segments. A cell is one segment wide and two high.
struct LcdPainter {
    QPainter& painter;
    const QPalette& palette;
    int segment_length;
    /// Segments are filled in the foreground colour.
    bool fill;
    /// Segments are outlined in light and dark.
    bool shadow;
    /// The point lies behind the cell instead of in its middle.
    bool small_point;

    /// A character that seven segments cannot show stays blank.
    void draw(QPoint origin, QChar character) const;
};
