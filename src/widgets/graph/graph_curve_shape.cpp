/*
 * Turns samples, one per pixel column, into line segments for the curve layer. The constructor
 * walks from a sample left of the stretch to one right of it, and for each sample adds first the
 * link to its predecessor and then its own marker. Segments run from left to right or straight up
 * and down, as the layer requires.
 */
#include "widgets/graph/graph_curve_shape.h"

#include "widgets/graph/graph_signal.h"

QGraphCurveShape::QGraphCurveShape(const QGraphSignal& signal, int left, int right)
    : mode_(signal.draw_mode()), zero_line_(signal.y_of(0))
{
    const QGraphSampleRing& samples = signal.samples();
    const int origin = signal.geometry().left();
    // A marker centred just outside the stretch still reaches into it.
    const int margin = QGraphSignal::marker_reach + 1;

    // Lines that cross the edges of the stretch start and end at samples outside it.
    const int start = std::max(signal.last_sample_column(left - origin - margin), 0);
    std::optional<QPoint> last;
    for (int column = start; column < samples.count(); ++column) {
        const double value = samples.value_at(column);
        // Columns without a sample leave `last` alone, so the next sample is joined across the
        // gap.
        if (!QGraphSignal::is_sample(value))
            continue;

        const QPoint point(origin + column, signal.y_of(value));
        // If the first sample lies at column 7, say, the curve enters from column 0 at the height
        // of the sample before it.
        if (last)
            add_connection(*last, point);
        else if (start == 0 && column > 0 && QGraphSignal::is_sample(signal.previous_sample_value()))
            add_entry({origin, signal.y_of(signal.previous_sample_value())}, point);
        add_sample(point);

        // Stops only after the link to this outer sample has been added.
        if (point.x() > right + margin)
            break;
        last = point;
    }
}

bool QGraphCurveShape::has_straight_lines(QGraphDrawMode mode)
{
    return mode == QGraphDrawMode::none || mode == QGraphDrawMode::continuous_line ||
           mode == QGraphDrawMode::connect_samples;
}

void QGraphCurveShape::add_entry(const QPoint& entry, const QPoint& first)
{
    if (has_straight_lines(mode_))
        lines_.emplace_back(entry, first);
    else if (mode_ == QGraphDrawMode::digital)
        lines_.emplace_back(QPoint(entry.x(), first.y()), first);
}

void QGraphCurveShape::add_connection(const QPoint& from, const QPoint& to)
{
    if (has_straight_lines(mode_)) {
        lines_.emplace_back(from, to);
    } else if (mode_ == QGraphDrawMode::digital) {
        // The step comes at the earlier sample: from (10, 50) to (20, 30) the line goes to (10,
        // 30) and then across. Equal heights need no vertical part.
        const QPoint corner(from.x(), to.y());
        if (corner != from)
            lines_.emplace_back(from, corner);
        lines_.emplace_back(corner, to);
    }
}

void QGraphCurveShape::add_sample(const QPoint& point)
{
    constexpr QPoint across(QGraphSignal::marker_reach, 0);
    constexpr QPoint down(0, QGraphSignal::marker_reach);

    switch (mode_) {
    case QGraphDrawMode::connect_samples:
    case QGraphDrawMode::digital:
    case QGraphDrawMode::dots:
        lines_.emplace_back(point - across, point + across);
        lines_.emplace_back(point - down, point + down);
        break;
    case QGraphDrawMode::bars: lines_.emplace_back(QPoint(point.x(), zero_line_), point); break;
    case QGraphDrawMode::none:
    case QGraphDrawMode::continuous_line: break;
    }
}
