/*
 * Turns angles and radii on a round gauge into widget coordinates and paints the face, ring and
 * needle picture with them. point() does the trigonometry that place() builds on, while
 * draw_face() and draw_ring() get their circle from square(). None of the methods changes the
 * Dial, so centre and radii must be set beforehand.
 */
#include "widgets/gauges/dial.h"

#include "widgets/gauges/scale.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

QPointF Dial::point(double angle, double radius) const
{
    const double radians = qDegreesToRadians(angle);
    // Widget y grows downwards, so subtracting puts 90 at the top: centre (50, 50) and radius 40
    // give (50, 10).
    return centre - QPointF(std::cos(radians), std::sin(radians)) * radius;
}

QRectF Dial::square(double radius) const
{
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

void Dial::place(ScaleLabel& label, double angle, int radius, const QFontMetrics& metrics) const
{
    // The rectangle's top left becomes the start of the text's baseline: with height 16 and
    // descent 4 it lies 4 below the point.
    const QPoint to_baseline(-label.rect.width() / 2, label.rect.height() / 2 - metrics.descent());
    label.rect.moveTo(point(angle, radius).toPoint() + to_baseline);
}

void Dial::draw_face(QPainter& painter, const QColor& color) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(square(ring_radius()));
}

void Dial::draw_ring(QPainter& painter, const QPalette& palette) const
{
    // Degrees counter-clockwise from 3 o'clock, as the gradient counts them.
    constexpr struct {
        int angle;
        QPalette::ColorRole role;
    } stops[] = {
        {70, QPalette::Mid},  {150, QPalette::Dark},  {230, QPalette::Mid},
        {270, QPalette::Mid}, {330, QPalette::Light}, {390, QPalette::Mid},
    };
    QConicalGradient shading(centre, stops[0].angle);
    for (const auto& stop : stops)
        shading.setColorAt((stop.angle - stops[0].angle) / 360.0, palette.color(stop.role));

    painter.setPen(QPen(shading, ring_width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(square(ring_radius()));
}

void Dial::draw_picture(QPainter& painter, const QtScale& gauge, double angle) const
{
    const QSize size = gauge.picture().boundingRect().size();
    const double fit = size.height() > 0 ? std::min(1.0, 2.0 * scale_radius / size.height()) : 1.0;
    const double x_factor = fit * gauge.pictureHScale();
    const double y_factor = fit * gauge.pictureVScale();
    if (gauge.picture().isNull() || fit <= 0.0 || !std::isfinite(x_factor * y_factor))
        return;

    painter.save();
    painter.translate(centre);
    // A picture pointing up needs no turn at 90. Scaling follows the rotation so that it acts
    // along the picture's own axes.
    painter.rotate(angle - 90);
    painter.scale(x_factor, y_factor);
    painter.drawPicture(QPointF(-size.width() / 2.0, -size.height() / 2.0), gauge.picture());
    painter.restore();
}

void draw_triangle(QPainter& painter, const QColor& color, QPointF a, QPointF b, QPointF c)
{
    painter.setPen(color);
    painter.setBrush(color);
    painter.drawPolygon(QPolygonF({a, b, c}));
}
