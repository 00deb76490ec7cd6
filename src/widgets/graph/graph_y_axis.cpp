#include "widgets/graph/graph_y_axis.h"

#include "widgets/graph/graph_legend.h"
#include "widgets/graph/graph_signal.h"
#include "widgets/graph/graph_window.h"

#include <QPainter>

QGraphYAxis::QGraphYAxis(QGraphWindow* window, QUndoStack* stack)
    : QGraphAxis(window, stack,
                 becomes_current | selectable | scrolls_vertically | scales_vertically | takes_double_click |
                     has_hover_shape | click_toggles_selection,
                 Qt::SizeVerCursor, {.upper = 10, .lower = -10})
{
    set_ticks({.step = 2, .count = 10, .format = {}});
}

int QGraphYAxis::y_of(double value) const
{
    return to_pixel(geometry().bottom() - (value - lower()) / range_width() * (geometry().height() - 1));
}

std::vector<double> QGraphYAxis::tick_values(int first, int last) const
{
    std::vector<double> values;
    const double rounding_error = range_width() * 1e-9;
    for (int index = first; index <= last; ++index) {
        const double value = tick_value(index);
        if (value >= lower() - rounding_error && value <= upper() + rounding_error)
            values.push_back(value);
    }
    return values;
}

double QGraphYAxis::tick_value(int index) const
{
    const bool spans_zero = lower() <= 0 && upper() >= 0;
    return step_multiple(spans_zero ? 0 : lower(), tick_step(), index);
}

QString QGraphYAxis::tick_label(double value) const
{
    return ticks().format.fitting_text(value);
}

void QGraphYAxis::scroll_pixels(int pixels)
{
    const double distance = pixels * units_per_pixel_;
    zoom_to(upper() + distance, lower() + distance, tr("Scroll y"));
}

void QGraphYAxis::scale_pixels(int pixels)
{
    const double distance = pixels * units_per_pixel_;
    zoom_to(upper() + distance, lower() - distance, tr("Scale Y"));
}

void QGraphYAxis::double_click_action()
{
    for (QGraphSignal* signal : curves())
        emit set_signal_active(signal, !signal->is_visible());
}

void QGraphYAxis::set_selected(bool selected)
{
    if (selected == is_selected())
        return;
    QGraphAxis::set_selected(selected);
    if (legend_)
        legend_->set_selected(selected);
}

void QGraphYAxis::size_changed()
{
    const int height = std::max(geometry().height(), 0);
    const int count = std::min(height / (2 * metrics().line_height), max_tick_count);
    const double step = count > 0 ? nice_step(range_width() / count) : 0;
    set_ticks({step, count, label_format(upper(), lower(), step)});
    units_per_pixel_ = height > 0 ? range_width() / height : 0;
}

void QGraphYAxis::range_applied()
{
    // The curves and the grid lines of the axis lie right of it, at the same height.
    QRect rows = geometry();
    rows.setRight(window()->width());
    for (const QGraphSignal* signal : curves())
        rows |= signal->geometry();
    window()->update(with_rounding_margin(rows));
}

int QGraphYAxis::width_hint() const
{
    const int labels = ticks().format.characters * metrics().digit_width;
    if (name_rotated_)
        return labels + 2 * metrics().line_height + tick_length;

    const QFontMetrics font = window()->fontMetrics();
    const int unit_width = unit().isEmpty() ? 0 : font.horizontalAdvance(QLatin1Char(' ') + bracketed_unit());
    return labels + std::max(font.horizontalAdvance(name()), unit_width) + 2 * tick_length;
}

void QGraphYAxis::paint(QPainter* painter, const QRect& /*update_area*/)
{
    paint_background(painter);
    painter->setPen(color());
    if (name_rotated_)
        paint_rotated_name(painter);
    else
        paint_name(painter);

    painter->setPen(QPen(Qt::white, 0));
    painter->drawLine(geometry().topRight(), geometry().bottomRight());
    for (const double value : tick_values(-tick_count(), tick_count() - 1))
        paint_tick(painter, value);
}

QString QGraphYAxis::bracketed_unit() const
{
    return QStringLiteral("[%1]").arg(unit());
}

void QGraphYAxis::paint_name(QPainter* painter) const
{
    const int baseline = centre().y() + metrics().descent;
    if (unit().isEmpty()) {
        painter->drawText(geometry().left(), baseline, name());
        return;
    }
    const int half_line = metrics().line_height / 2;
    painter->drawText(geometry().left(), baseline - half_line, name());
    painter->drawText(geometry().left(), baseline + half_line, bracketed_unit());
}

void QGraphYAxis::paint_rotated_name(QPainter* painter) const
{
    const QString text = caption();
    painter->save();
    painter->translate(geometry().left() + metrics().line_height, centre().y());
    painter->rotate(-90);
    painter->drawText(-painter->fontMetrics().horizontalAdvance(text) / 2, 0, text);
    painter->restore();
}

void QGraphYAxis::paint_tick(QPainter* painter, double value) const
{
    const QRect& area = geometry();
    const int y = y_of(value);
    painter->drawLine(area.right(), y, area.right() - tick_length, y);

    int baseline = y + metrics().line_height / 2 - metrics().descent;
    baseline = std::max(baseline, area.top() + metrics().ascent);
    baseline = std::min(baseline, area.bottom() - metrics().descent);
    const QString label = tick_label(value);
    painter->drawText(area.right() - 2 * tick_length - painter->fontMetrics().horizontalAdvance(label), baseline,
                      label);
}
