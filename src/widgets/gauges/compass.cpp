/*
 * Draws a dial with a rose and eight direction labels, and over it a needle or a picture that
 * turns with the value. layoutScale() sets the dial and the rose's radius, which the drawing
 * methods share, so it has to run before them. The background is built from back to front: face,
 * pixmap, rose, labels, text and finally the ring. The scale settings shape only the rose, while
 * the range decides how far the needle turns.
 */
#include "widgets/gauges/compass.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Added to a heading to get the dial's angle: N with heading 0 lies at 90, E at 180.
constexpr double north = 90.0;
constexpr double main_point_distance = 45.0;
constexpr int min_scale_radius = 4;
constexpr int min_hub_radius = 3;

constexpr struct {
    const char* text;
    double heading;
} directions[] = {
    {QT_TRANSLATE_NOOP("QtCompass", "N"), 0},    {QT_TRANSLATE_NOOP("QtCompass", "E"), 90},
    {QT_TRANSLATE_NOOP("QtCompass", "S"), 180},  {QT_TRANSLATE_NOOP("QtCompass", "W"), 270},
    {QT_TRANSLATE_NOOP("QtCompass", "NE"), 45},  {QT_TRANSLATE_NOOP("QtCompass", "SE"), 135},
    {QT_TRANSLATE_NOOP("QtCompass", "NW"), 315}, {QT_TRANSLATE_NOOP("QtCompass", "SW"), 225},
};

} // namespace

QtCompass::QtCompass(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QtScale(parent, name, flags)
{
    setScale(0.0, main_point_distance);
}

void QtCompass::makeLabels()
{
    // The labels are the same eight directions whatever the range and the scale are.
    labels_.clear();
    for (const auto& direction : directions)
        addLabel(tr(direction.text), direction.heading);
}

void QtCompass::layoutScale()
{
    dial_.centre = {width() / 2, height() / 2};
    dial_.outer_radius = std::min(width(), height()) / 2;
    dial_.scale_radius = dial_.outer_radius - Dial::ring_width;
    rose_radius_ = dial_.scale_radius;

    const int label_size = std::max(largestLabel().width(), largestLabel().height());
    labels_shown_ = paintLabels() && dial_.has_room_for(label_size);
    if (!labels_shown_)
        return;
    // Labels take their room from the rose. With a scale radius of 80 and a label size of 16, the
    // rose ends at 64 and the labels are placed at 72, the middle of the strip between.
    rose_radius_ -= label_size;
    for (ScaleLabel& label : labels_)
        dial_.place(label, label.value + north, dial_.scale_radius - label_size / 2, fontMetrics());
}

void QtCompass::drawBackground(QPainter& painter)
{
    // With both scale and labels turned off, face and ring go too, and only the pixmap and the
    // text remain.
    const bool has_face = paintScale() || paintLabels();
    if (has_face)
        dial_.draw_face(painter, palette().color(QPalette::Base).darker(120));
    drawPixmap(painter);
    if (dial_.scale_radius >= min_scale_radius) {
        if (paintScale())
            drawRose(painter);
        drawLabels(painter);
    }
    drawText(painter);
    if (has_face)
        dial_.draw_ring(painter, palette());
}

void QtCompass::drawText(QPainter& painter) const
{
    const QFontMetrics metrics = fontMetrics();
    const QPoint to_baseline(metrics.horizontalAdvance(text()) / 2, metrics.height() / 2 + metrics.ascent());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(dial_.centre + to_baseline, text());
}

void QtCompass::drawRose(QPainter& painter) const
{
    const double count = std::ceil((360 - scaleMin()) / scaleDist());
    // The count stays a double until it is checked, since a distance of 0 makes it infinite or
    // NaN. The upper limit keeps a tiny distance from causing an endless number of triangles. A
    // start of 0 and a distance of 45 give 8 points.
    if (scaleDist() <= 0 || !std::isfinite(count) || count > ScaleRaster::max_values)
        return;

    const QColor blue = QColor(Qt::blue).lighter(130);
    const QColor light = blue.lighter(150);
    const QColor dark = blue.darker(110);
    // A point of the rose is a light and a dark triangle that meet on the line from the centre to its tip.
    const auto draw_points = [&](double first, int length, double flank_angle, int flank_radius) {
        for (int i = 0; i < count; ++i) {
            const double angle = first + i * scaleDist();
            const QPointF tip = dial_.point(angle, length);
            draw_triangle(painter, light, dial_.centre, tip, dial_.point(angle + flank_angle, flank_radius));
            draw_triangle(painter, dark, dial_.centre, tip, dial_.point(angle - flank_angle, flank_radius));
        }
    };

    const double half_step = scaleDist() / 2;
    // Minor points have about four fifths of the full length: a radius of 100 gives 80.
    const int minor_length = rose_radius_ - rose_radius_ / 5;
    // Drawn first, so that the main points cover their inner parts. With a distance of 45 they lie
    // 22.5 degrees from their neighbours.
    draw_points(scaleMin() + half_step, minor_length, 90, minor_length / 6);
    draw_points(scaleMin(), rose_radius_, half_step, rose_radius_ / 3);
}

void QtCompass::drawIndicator(QPainter& painter)
{
    // The whole range is one full turn: for 0 to 360, a value of 90 gives 180, the angle of the
    // label E. A value outside the range simply turns further, and equal ends give no finite
    // angle, so nothing is drawn.
    const double angle = (value() - rangeMin()) * 360 / (rangeMax() - rangeMin()) + north;
    if (!std::isfinite(angle))
        return;
    if (!picture().isNull()) {
        dial_.draw_picture(painter, *this, angle + 180);
        return;
    }

    // The lower limit keeps the needle visible on a small dial: an outer radius of 32 would give
    // only 2.
    const int hub_radius = std::max(dial_.outer_radius / 16, min_hub_radius);
    const auto draw_half = [&](QPointF tip, const QColor& color) {
        draw_triangle(painter, color, tip, dial_.point(angle + 90, hub_radius), dial_.centre);
        draw_triangle(painter, color.darker(115), tip, dial_.point(angle - 90, hub_radius), dial_.centre);
    };
    draw_half(dial_.point(angle, rose_radius_), QColor(Qt::red).lighter(120));
    // The negative length puts the white tip opposite the red one.
    draw_half(dial_.point(angle, -rose_radius_), Qt::white);
}
