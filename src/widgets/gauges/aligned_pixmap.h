#pragma once

#include <QPixmap>

class QPainter;

/// A picture with the rule that places it in a widget.
struct AlignedPixmap {
    /// Placement along one axis. The numbers are stored in panel files; any other number centres.
    enum Alignment { start, centre, end, stretch, first_half, second_half };

    QPixmap pixmap;
    int horizontal = centre;
    int vertical = centre;

    /// Where the picture lies in an area of that size.
    QRect placement(QSize area) const;
    void draw(QPainter& painter, QSize area);

private:
    /// The last stretched copy and the cache key of the picture it was made from.
    QPixmap stretched_;
    qint64 stretched_source_ = 0;
};
