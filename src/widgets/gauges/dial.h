#pragma once

#include <QPoint>
#include <QRectF>

class QColor;
class QFontMetrics;
class QPainter;
class QPalette;
class QtScale;
struct ScaleLabel;

/// The geometry of a round gauge and the drawing that all round gauges share.
///
/// Angles are degrees clockwise from the direction pointing left: 90 points up, 180 right, 270 down.
struct Dial {
    static constexpr int ring_width = 3;

    QPoint centre;
    /// Radius of the face and the shaded ring.
    int outer_radius = 0;
    int scale_radius = 0;

    QPointF point(double angle, double radius) const;
    /// The square round the circle of that radius.
    QRectF square(double radius) const;
    /// The middle of the ring, which lies just inside the outer radius so that the widget's edge does not cut it.
    double ring_radius() const { return outer_radius - ring_width / 2.0; }

    /// Whether labels whose longer side is `label_size` leave enough of the dial.
    bool has_room_for(int label_size) const { return label_size * 3 < scale_radius * 2; }
    /// Centres the label on a point of the dial.
    void place(ScaleLabel& label, double angle, int radius, const QFontMetrics& metrics) const;

    void draw_face(QPainter& painter, const QColor& color) const;
    /// The ring is dark at the upper left and light at the lower right.
    void draw_ring(QPainter& painter, const QPalette& palette) const;
    /// Draws the gauge's needle picture pointing at the angle, shrunk to the scale's diameter when it is taller.
    void draw_picture(QPainter& painter, const QtScale& gauge, double angle) const;
};

/// Fills and outlines a triangle in one colour.
void draw_triangle(QPainter& painter, const QColor& color, QPointF a, QPointF b, QPointF c);
