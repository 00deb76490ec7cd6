#include "widgets/graph/graph_signal.h"

#include "widgets/graph/graph_curve_layer.h"
#include "widgets/graph/graph_curve_shape.h"
#include "widgets/graph/graph_legend.h"
#include "widgets/graph/graph_window.h"
#include "widgets/graph/graph_x_axis.h"
#include "widgets/graph/graph_y_axis.h"

#include <array>

namespace {

constexpr int min_width = 16;

/// The point between two others that is nearest to `query`, as a share of the way; nothing beyond their ends.
std::optional<double> projection(const QPointF& query, const QPointF& from, const QPointF& to)
{
    const QPointF way = to - from;
    const double share = QPointF::dotProduct(query - from, way) / QPointF::dotProduct(way, way);
    return share >= 0 && share <= 1 ? std::optional(share) : std::nullopt;
}

} // namespace

QGraphSignal::QGraphSignal(QGraphWindow* window, const QString& name, const QString& unit)
    : QGraphRegion(window, selectable | takes_double_click | curve_area | starts_rubber_band)
{
    set_name(name);
    set_unit(unit);
}

void QGraphSignal::compute_min_max()
{
    bool found = false;
    for (int column = 0; column < samples_.count(); ++column) {
        const double value = samples_.value_at(column);
        if (!is_sample(value))
            continue;
        minimum_ = found ? std::min(minimum_, value) : value;
        maximum_ = found ? std::max(maximum_, value) : value;
        found = true;
    }
    if (!found)
        set_min_max(user_lower_, user_upper_);
}

void QGraphSignal::find_nearest(QGraphNearestPoint& nearest)
{
    if (!x_axis_ || !y_axis_)
        return;

    const auto offer = [&](const QPointF& point, double value) {
        const QPointF way = point - nearest.query;
        const double distance = std::sqrt(QPointF::dotProduct(way, way));
        if (nearest.signal && distance >= nearest.distance)
            return;
        nearest.signal = this;
        nearest.distance = distance;
        nearest.found = {to_pixel(point.x()), y_of(value)};
        nearest.x_value = x_axis_->time_at(point.x());
        nearest.y_value = value;
    };

    const bool has_lines = QGraphCurveShape::has_straight_lines(draw_mode_);
    QPointF last_point;
    double last_value = no_value;
    for (int column = 0; column < samples_.count(); ++column) {
        const double value = samples_.value_at(column);
        if (!is_sample(value))
            continue;
        const QPointF point(geometry().left() + column,
                            geometry().bottom() - bounded_pixels(pixels_above_bottom(value)));
        offer(point, value);
        if (has_lines && is_sample(last_value)) {
            if (const auto share = projection(nearest.query, last_point, point))
                offer(last_point + *share * (point - last_point), std::lerp(last_value, value, *share));
        }
        last_point = point;
        last_value = value;
    }
}

void QGraphSignal::clear_samples()
{
    samples_.clear();
    previous_.reset();
    first_column_time_ = 0;
    last_sample_time_ = 0;
}

double QGraphSignal::value_at_time(double time) const
{
    if (!x_axis_ || time < x_axis_->lower())
        return 0;
    const int column = to_pixel(x_axis_->offset_of(time));
    if (column < 0 || column >= samples_.count())
        return 0;
    if (const int earlier = last_sample_column(column); earlier >= 0)
        return samples_.value_at(earlier);
    return previous_ ? previous_->value : 0;
}

void QGraphSignal::set_draw_mode(QGraphDrawMode mode)
{
    if (mode < QGraphDrawMode::none || mode > QGraphDrawMode::dots)
        mode = QGraphDrawMode::none;
    if (mode == draw_mode_)
        return;
    draw_mode_ = mode;
    repaint();
}

void QGraphSignal::set_min_max(double minimum, double maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
}

void QGraphSignal::set_user_range(double upper, double lower)
{
    user_upper_ = upper;
    user_lower_ = lower;
}

int QGraphSignal::y_of(double value) const
{
    return geometry().bottom() - to_pixel(pixels_above_bottom(value));
}

void QGraphSignal::double_click_action()
{
    emit show_properties_dialog(this);
}

bool QGraphSignal::is_selected() const
{
    return legend_ && legend_->is_selected();
}

void QGraphSignal::set_selected(bool selected)
{
    if (y_axis_)
        y_axis_->set_selected(selected);
    if (legend_)
        legend_->set_selected(selected);
}

void QGraphSignal::set_visible(bool visible)
{
    QGraphRegion::set_visible(visible);
    if (visible && geometry().isValid()) {
        samples_.clear();
        fetch_samples(false, true);
    }
}

void QGraphSignal::size_changed()
{
    if (samples_.capacity() - 1 < geometry().width())
        samples_ = QGraphSampleRing(geometry().width());
    samples_.clear();
    fetch_samples(false, true);
}

void QGraphSignal::paint(QPainter* painter, const QRect& update_area)
{
    paint_graph_curves(*painter, std::array{this}, update_area);
}

std::optional<QGraphSignal::Fetch> QGraphSignal::begin_fetch(bool restart)
{
    if (geometry().width() < min_width || !x_axis_ || x_axis_->time_per_pixel() <= 0) {
        samples_.clear();
        return std::nullopt;
    }

    const int shift = to_pixel(std::round(-x_axis_->offset_of(first_column_time_)));
    restart = restart || shift < 0;
    if (restart)
        clear_samples();
    else
        drop_columns(shift);
    first_column_time_ = x_axis_->lower();
    return Fetch{.restart = restart, .shifted = shift != 0, .columns_before = samples_.count()};
}

bool QGraphSignal::take_sample(double time, double value)
{
    const int column = to_pixel(std::floor(x_axis_->offset_of(time) + pixel_rounding_error));
    if (column >= geometry().width())
        return false;
    if (!is_sample(value))
        return true;

    last_sample_time_ = std::max(last_sample_time_, time);
    if (column < 0) {
        if (!previous_ || time >= previous_->time)
            previous_ = Sample{time, value};
        return true;
    }
    for (int next = samples_.count(); next <= column; ++next)
        samples_.append(next == column ? value : no_value);
    return true;
}

void QGraphSignal::end_fetch(const Fetch& fetch, bool draw)
{
    if (!draw)
        return;
    if (fetch.restart || fetch.shifted) {
        repaint();
    } else if (samples_.count() > fetch.columns_before) {
        QRect grown = geometry();
        grown.setLeft(geometry().left() + fetch.columns_before - 1 - marker_reach);
        grown.setRight(geometry().left() + samples_.count() + marker_reach);
        window()->update(grown & geometry());
    }
}

int QGraphSignal::last_sample_column(int column) const
{
    column = std::min(column, samples_.count() - 1);
    while (column >= 0 && !is_sample(samples_.value_at(column)))
        --column;
    return column;
}

void QGraphSignal::drop_columns(int count)
{
    if (const int column = last_sample_column(count - 1); column >= 0)
        previous_ = Sample{first_column_time_ + column * x_axis_->time_per_pixel(), samples_.value_at(column)};
    samples_.drop_oldest(count);
}

double QGraphSignal::pixels_above_bottom(double value) const
{
    return (value - y_axis_->lower()) / y_axis_->range_width() * (geometry().height() - 1);
}
