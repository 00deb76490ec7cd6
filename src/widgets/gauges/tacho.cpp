/*
 * Lays out and paints a round gauge whose angles start at the left and run clockwise.
 * layoutScale() picks the centre and radius from the quadrants that the arc touches, then makes
 * room for the labels; the drawing methods rely on the dial it leaves behind. Face, pixmap,
 * caption and scale go into the buffer of the base class, while the needle is drawn at each paint.
 * angleOf() is the shared mapping from values to directions, and its result is tested for being
 * finite before it is drawn with.
 */
#include "widgets/gauges/tacho.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr int hub_radius = 5;
constexpr int scale_pen_width = 3;
constexpr int thin_tick_width = 1;
constexpr int min_scale_radius = 4;
constexpr int max_ticks = 101;
/// The caption is left out when it would lie no further from the centre than this.
constexpr int min_text_radius = 10;
/// Degrees by which rounding may push the tick at an end of the range off the arc.
constexpr double angle_noise = 1e-6;

enum Quadrant : unsigned { upper_left = 1, upper_right = 2, lower_right = 4, lower_left = 8, all_quadrants = 15 };

/// Counts the quadrant borders up to the angle.
int quadrant_index(double angle, int limit)
{
    int index = 0;
    while (index < limit && angle >= 90.0 * (index + 1))
        ++index;
    return index;
}

// Two neighbouring quadrants put the centre on an edge: in 200 × 100 the upper pair gets centre
// (100, 100) and radius 100, where a centred dial would get 50. Three or more quadrants use the
// centred default.
Dial dial_filling(QSize size, unsigned quadrants)
{
    const int w = size.width();
    const int h = size.height();
    switch (quadrants) {
    case upper_left: return {{w, h}, std::min(w, h)};
    case upper_right: return {{0, h}, std::min(w, h)};
    case lower_right: return {{0, 0}, std::min(w, h)};
    case lower_left: return {{w, 0}, std::min(w, h)};
    case upper_left | upper_right: return {{w / 2, h}, std::min(w / 2, h)};
    case upper_right | lower_right: return {{0, h / 2}, std::min(w, h / 2)};
    case lower_right | lower_left: return {{w / 2, 0}, std::min(w / 2, h)};
    case lower_left | upper_left: return {{w, h / 2}, std::min(w, h / 2)};
    default: return {{w / 2, h / 2}, std::min(w, h) / 2};
    }
}

} // namespace

QtTacho::QtTacho(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QtScale(parent, name, flags)
{
    swallowMouseEvents();
}

void QtTacho::setArc(double start, double size)
{
    // Both arc properties end up here, and either can change the quadrants and so the centre,
    // hence the full rebuild.
    if (start == arc_start_ && size == arc_size_)
        return;
    arc_start_ = start;
    arc_size_ = size;
    rebuild();
}

void QtTacho::setLabelsInside(bool inside)
{
    labels_inside_ = inside;
    rebuild();
}

unsigned QtTacho::quadrants() const
{
    if (isFullCircle())
        return all_quadrants;
    unsigned touched = 0;
    const int last = quadrant_index(arc_start_ + arc_size_, 6);
    // The index may run past 3 and wraps with % 4: an arc from 300 to 420 covers indices 3 and 4,
    // which are lower_left and upper_left.
    for (int index = quadrant_index(arc_start_, 3); index <= last; ++index)
        touched |= 1u << (index % 4);
    return touched;
}

double QtTacho::angleOf(double value) const
{
    // For a range of -10 to 10 on the default arc, 0 maps to 10 * 13.5 + 45 = 180. A value outside
    // the range lands beyond the arc, and an empty range gives an infinity or NaN.
    return (value - rangeMin()) * (arc_size_ / (rangeMax() - rangeMin())) + arc_start_;
}

int QtTacho::labelSize() const
{
    const QSize largest = largestLabel();
    return std::max(largest.width(), largest.height());
}

int QtTacho::needleLength() const
{
    // The needle ends at the inner tips of the ticks when the labels are inside, otherwise at the
    // arc.
    return labels_inside_ ? dial_.scale_radius - tick_length : dial_.scale_radius;
}

void QtTacho::layoutScale()
{
    dial_ = dial_filling(size(), quadrants());
    // This is the radius without labels; it stays in force when they turn out not to fit.
    dial_.scale_radius = labels_inside_ ? dial_.outer_radius : dial_.outer_radius - Dial::ring_width - tick_length;

    const int label_size = labelSize();
    labels_shown_ = paintLabels() && dial_.has_room_for(label_size) && std::isfinite(angleOf(rangeMax()));
    if (!labels_shown_)
        return;

    if (!labels_inside_)
        dial_.scale_radius -= label_size;
    // Label centres lie half a label beyond the tick tips. With a size of 20 that is 6 + 10 = 16
    // from the scale, so an outside label takes the 26 pixels up to the ring that the radius has
    // given up.
    const int distance = tick_length + label_size / 2;
    const int radius = dial_.scale_radius + (labels_inside_ ? -distance : distance);
    for (ScaleLabel& label : labels_)
        dial_.place(label, angleOf(label.value), radius, fontMetrics());
}

void QtTacho::drawBackground(QPainter& painter)
{
    // The order matters: the pixmap covers the face, and the caption and scale stay readable on
    // top of it.
    drawFace(painter);
    drawPixmap(painter);
    drawText(painter);
    drawScale(painter);
}

void QtTacho::drawFace(QPainter& painter) const
{
    if (paintScale() || paintLabels())
        dial_.draw_face(painter, palette().color(QPalette::Base));
}

void QtTacho::drawText(QPainter& painter) const
{
    const double gap_middle = arc_start_ + arc_size_ + (360 - arc_size_) / 2;
    const int radius = needleLength() / 3;
    if (text().isEmpty() || radius <= min_text_radius || !std::isfinite(gap_middle))
        return;

    const bool opposite_gap = std::popcount(quadrants()) >= 3;
    const QPoint middle = dial_.point(gap_middle, opposite_gap ? -radius : radius).toPoint();
    const QFontMetrics metrics = fontMetrics();
    // Moves from the middle of the text to the start of its baseline, which is where drawText()
    // expects the position.
    const QPoint to_baseline(-metrics.horizontalAdvance(text()) / 2, metrics.ascent() - metrics.height() / 2);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(middle + to_baseline, text());
}

void QtTacho::drawScale(QPainter& painter) const
{
    if (!paintScale() && !paintLabels())
        return;
    // On a tiny widget the radius can drop to zero or below; then the ring alone is drawn.
    if (dial_.scale_radius >= min_scale_radius) {
        if (paintScale())
            drawTicks(painter);
        drawLabels(painter);
    }
    dial_.draw_ring(painter, palette());
}

void QtTacho::drawTicks(QPainter& painter) const
{
    const double arc_end = arc_start_ + arc_size_;
    if (!std::isfinite(arc_end))
        return;

    const QColor color = palette().color(QPalette::WindowText);
    // With the labels inside, the ring takes the place of the arc.
    if (!labels_inside_) {
        // Qt counts sixteenths of a degree anticlockwise from the right, so the end of the arc
        // becomes the start: 45 to 315 gives -135 * 16 with a span of 270 * 16. Reducing the
        // angles first keeps the products within an int.
        const int qt_start = qRound(std::fmod(180 - arc_end, 360.0) * 16);
        const int qt_span = qRound(std::clamp(arc_size_, -360.0, 360.0) * 16);
        painter.setPen(QPen(color, scale_pen_width, Qt::SolidLine, Qt::SquareCap));
        painter.drawArc(dial_.square(dial_.scale_radius), qt_start, qt_span);
    }

    // Crowded ticks get thinner, or they would merge into a band.
    const double tick_distance = qDegreesToRadians(angleOf(rangeMin() + scaleDist()) - arc_start_) * dial_.scale_radius;
    // At 13.5 degrees per step, radius 20 puts the ticks 4.7 pixels apart and makes them thin;
    // radius 30 gives 7.1 and the full width.
    const double tick_width = tick_distance < 2 * scale_pen_width ? thin_tick_width : scale_pen_width;
    painter.setPen(QPen(color, tick_width, Qt::SolidLine, Qt::FlatCap));
    const double radius = labels_inside_ ? dial_.ring_radius() : dial_.scale_radius;
    const double tip_radius = dial_.scale_radius + (labels_inside_ ? -tick_length : tick_length);
    for (int i = 0; scaleDist() > 0 && i < max_ticks; ++i) {
        // Each angle is computed from the index, so rounding errors do not add up along the arc.
        const double angle = angleOf(scaleMin() + i * scaleDist());
        if (rangeMin() < rangeMax() && angle >= arc_start_ - angle_noise && angle <= arc_end + angle_noise)
            painter.drawLine(dial_.point(angle, radius), dial_.point(angle, tip_radius));
    }
}

void QtTacho::drawIndicator(QPainter& painter)
{
    const double angle = angleOf(value());
    if (!std::isfinite(angle))
        return;
    // A picture replaces both the needle and the hub.
    if (!picture().isNull()) {
        dial_.draw_picture(painter, *this, angle);
        return;
    }
    // The base of the triangle is as wide as the hub, which is drawn afterwards and covers it.
    draw_triangle(painter, Qt::red, dial_.point(angle, needleLength()), dial_.point(angle + 90, hub_radius),
                  dial_.point(angle - 90, hub_radius));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawEllipse(dial_.square(hub_radius));
}
