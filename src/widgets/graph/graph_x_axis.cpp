/*
 * Maps the graph's time range to pixels, chooses and paints the time ticks, and moves the range.
 * `scroll_time` shifts it by whole pixel columns, lets the visible signals fetch new samples and
 * reuses the painted image where it can. Dragging and scaling go through `zoom_to` as named steps
 * instead, and `range_applied` reloads the samples. Both paths depend on the time per pixel that
 * `size_changed` derives from range and width.
 */
#include "widgets/graph/graph_x_axis.h"

#include "widgets/graph/graph_signal.h"
#include "widgets/graph/graph_window.h"

#include <QPainter>

#include <utility>

namespace {

constexpr std::chrono::milliseconds scroll_delay{100};
constexpr int max_scrolled_pixels = 2000;
constexpr int label_gap_pixels = 10;
constexpr int label_padding_characters = 2;
constexpr double step_without_ticks = 10;

} // namespace

QGraphXAxis::QGraphXAxis(QGraphWindow* window, QUndoStack* stack)
    : QGraphAxis(window, stack, mouse_flags, Qt::SizeHorCursor, {.upper = 10, .lower = 0})
{
    scroll_timer_.setInterval(scroll_delay);
    connect(&scroll_timer_, &QTimer::timeout, this, &QGraphXAxis::deferred_scroll);
}

// Keeps the lower end: from 0, ten divisions of 0.5 s give an upper end of 5. Zero leaves the
// range alone and returns tick spacing to automatic.
void QGraphXAxis::set_time_per_division(double seconds, int divisions)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return;
    time_per_division_ = seconds;
    set_range(seconds == 0 ? upper() : lower() + divisions * seconds, lower());
}

void QGraphXAxis::scroll_time(double seconds)
{
    if (time_per_pixel_ <= 0 || !std::isfinite(seconds))
        return;

    // Whole columns keep the moved image aligned with the pixels: at 0.01 s per pixel, 0.037 s
    // moves the range by 3 columns, or 0.03 s.
    const double columns = std::trunc(seconds / time_per_pixel_);
    const double old_upper = upper();
    shift_range(columns * time_per_pixel_);
    // Drawing is requested only when no column moves, because the function then returns without
    // repainting.
    const double earliest_change = fetch_new_samples(columns == 0, old_upper);

    const int pixels = to_pixel(columns);
    if (pixels == 0)
        return;
    scrolled_pixels_ += pixels;
    // Moving the image is pointless if nothing of it would remain, and its total travel is
    // limited: steps of 300 pixels cause a full repaint at the seventh, at 2100.
    if (pixels < 0 || pixels >= geometry().width() || scrolled_pixels_ > max_scrolled_pixels) {
        repaint_window();
        return;
    }

    window()->scroll_plot(pixels);
    QRect grown = plot_area();
    // Starts left of the earliest change by the reach of a marker, so that markers there are
    // repainted whole.
    grown.setLeft(grown.left() + std::max(0, to_pixel(offset_of(earliest_change)) - QGraphSignal::marker_reach - 1));
    window()->update(grown);
    repaint();
}

double QGraphXAxis::fetch_new_samples(bool draw, double time)
{
    for (QGraphSignal* signal : curves()) {
        if (!signal->is_visible())
            continue;
        const double last_time = signal->last_sample_time();
        signal->fetch_samples(draw, false);
        // The sample before the new ones counts, since the line from it onwards is new: a last
        // sample at 9.6 followed by one at 9.9 gives 9.6.
        if (signal->last_sample_time() != last_time)
            time = std::min(time, last_time);
    }
    return time;
}

void QGraphXAxis::repaint_window()
{
    scrolled_pixels_ = 0;
    window()->update();
}

QRect QGraphXAxis::plot_area() const
{
    return {geometry().left(), 0, geometry().width(), geometry().top()};
}

double QGraphXAxis::time_at(double x) const
{
    return lower() + (x - geometry().left()) * time_per_pixel_;
}

// Not clamped: times outside the range give offsets below 0 or beyond the width, which `paint`
// uses to skip ticks.
double QGraphXAxis::offset_of(double time) const
{
    return (time - lower()) / range_width() * geometry().width();
}

double QGraphXAxis::tick_value(int index) const
{
    return tick_count() > 0 ? step_multiple(lower(), tick_step(), index) : 0;
}

QString QGraphXAxis::tick_label(double value) const
{
    return ticks().format.fitting_text(value);
}

void QGraphXAxis::start_epoch()
{
    QGraphAxis::start_epoch();
    // Drops movement not yet applied, which belonged to the old range. A timer still running then
    // finds nothing to do.
    pending_scroll_pixels_ = 0;
}

void QGraphXAxis::scroll_pixels(int pixels)
{
    pending_scroll_pixels_ += pixels;
    // A running timer is not restarted, so a continuing drag takes effect at every interval and
    // not just when it pauses.
    if (!scroll_timer_.isActive())
        scroll_timer_.start();
}

void QGraphXAxis::deferred_scroll()
{
    scroll_timer_.stop();
    if (pending_scroll_pixels_ == 0)
        return;
    // Movements of 12 and 8 pixels at 0.02 s per pixel become a single step of 0.4 s.
    const double distance = std::exchange(pending_scroll_pixels_, 0) * time_per_pixel_;
    zoom_to(upper() + distance, lower() + distance, tr("Scroll X"));
}

void QGraphXAxis::scale_pixels(int pixels)
{
    // Each end moves by the full distance, so the range grows by twice that; negative pixels
    // narrow it.
    const double distance = pixels * time_per_pixel_;
    zoom_to(upper() + distance, lower() - distance, tr("Scale X"));
}

void QGraphXAxis::size_changed()
{
    // Wider labels leave room for fewer ticks, whose labels may differ again.
    int characters = 0;
    // Repeats only while the labels turn out wider than was assumed: assuming 5 characters and
    // getting 7 means another round with 7.
    do {
        characters = ticks().format.characters;
        Ticks chosen = choose_ticks(characters);
        chosen.format = label_format(upper(), lower(), chosen.step);
        chosen.format.characters += label_padding_characters;
        set_ticks(chosen);
    } while (ticks().format.characters > characters);

    scrolled_pixels_ = 0;
    // Zero marks an axis without width and makes `scroll_time` return early.
    time_per_pixel_ = geometry().width() > 0 ? range_width() / geometry().width() : 0;
}

QGraphAxis::Ticks QGraphXAxis::choose_ticks(int label_characters) const
{
    const int label_pixels = metrics().digit_width * label_characters + label_gap_pixels;
    const int maximum = std::min(geometry().width() / label_pixels, max_tick_count);
    if (maximum <= 0)
        return {step_without_ticks, 0, {}};

    if (time_per_division_ > 0) {
        // Takes the finest step that fits: with 10 s, divisions of 0.5 s and room for 7 ticks, 20
        // and 10 are too many, so 2.5 s gives 4.
        for (const int multiplier : {1, 2, 5}) {
            const double step = multiplier * time_per_division_;
            const int count = to_pixel(range_width() / step);
            if (count > 0 && count <= maximum)
                return {step, count, {}};
        }
    }
    return {nice_step(range_width() / maximum), maximum, {}};
}

void QGraphXAxis::range_applied()
{
    // Hidden signals are reloaded too, unlike in `fetch_new_samples`.
    for (QGraphSignal* signal : curves()) {
        signal->clear_samples();
        signal->fetch_samples(false, true);
    }
    repaint_window();
}

int QGraphXAxis::height_hint() const
{
    return tick_length + metrics().line_height + 1;
}

QRect QGraphXAxis::paint_area() const
{
    // The first label reaches under the y axes.
    return geometry().adjusted(-geometry().left(), 0, 0, 0);
}

void QGraphXAxis::paint(QPainter* painter, const QRect& /*update_area*/)
{
    const QRect& area = geometry();
    const int baseline = area.top() + tick_length + metrics().line_height - metrics().descent;
    const QFontMetrics font = painter->fontMetrics();

    painter->setPen(QPen(color(), 0));
    painter->drawLine(area.topLeft(), area.topRight());
    // Goes one tick past the count to cover the right edge; ticks outside the area are skipped.
    for (int index = 0; index <= tick_count() + 1; ++index) {
        const double value = tick_value(index);
        const int offset = to_pixel(offset_of(value));
        if (offset < 0 || offset > area.width())
            continue;
        const int x = area.left() + offset;
        const QString label = tick_label(value);
        painter->drawLine(x, area.top(), x, area.top() + tick_length);
        // A label cut off by the window's edge would read as another number.
        const int label_width = font.horizontalAdvance(label);
        // In a window 560 pixels wide, a 40 pixel label centred on 555 moves from 535 to 520.
        painter->drawText(std::max(0, std::min(x - label_width / 2, area.right() + 1 - label_width)), baseline, label);
        // Without ticks, each index has the value 0, so one label is enough.
        if (tick_count() == 0)
            break;
    }
}
