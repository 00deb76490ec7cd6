/*
 * Divides the window from the bottom up: legend lines first, the x axis above them, the y axes and
 * curves in the rest. The height returned by place_legend() fixes x_axis_top_, which the later
 * steps read, so apply() must place the legend first. Within a plot, the y axes get their heights
 * before their widths, and the resulting width decides where the curves and the x axis begin.
 */
#include "widgets/graph/graph_layout.h"

#include "widgets/graph/graph_legend.h"
#include "widgets/graph/graph_signal.h"
#include "widgets/graph/graph_window.h"
#include "widgets/graph/graph_x_axis.h"
#include "widgets/graph/graph_y_axis.h"

namespace {

constexpr int min_band_height = 10;

int total_height(const std::vector<QGraphLegend*>& lines)
{
    int height = 0;
    for (const QGraphLegend* line : lines)
        height += line->height_hint();
    return height;
}

/// An axis's ticks, and with them its width hint, follow from its height; so it gets its rows before its columns.
void set_rows(QGraphRegion& region, int top, int height)
{
    region.set_geometry({region.geometry().left(), top, region.geometry().width(), std::max(height, 0)});
}

void set_columns(QGraphRegion& region, int left, int width)
{
    region.set_geometry({left, region.geometry().top(), width, region.geometry().height()});
}

} // namespace

QGraphLayout::QGraphLayout(QGraphWindow& window)
    : window_(window), margin_(window.fontMetrics().height() / 4),
      x_axis_height_(std::min(window.x_axis()->height_hint(), window.height()))
{
}

void QGraphLayout::apply()
{
    x_axis_top_ = window_.height() - place_legend() - x_axis_height_;
    if (window_.signal_mode() == QGraphSignalMode::separate)
        place_separate_plots();
    else
        place_shared_plot();
}

int QGraphLayout::place_legend() const
{
    auto lines = window_.legend_lines();
    std::erase_if(lines, std::not_fn(&QGraphLegend::is_visible));
    int name_column = 0;
    for (QGraphLegend* line : lines) {
        name_column = std::max(name_column, line->caption().size());
        // Each visible line starts out as unplaced; only those that survive the cuts below are
        // marked as placed again.
        line->set_placed(false);
    }

    // The legend gets at most half of the window. The signals' lines give way first.
    const int room = window_.height() / 2;
    // In a window 300 high with lines of 16, two cursor lines and eight signal lines need 160 but
    // may take 150. The signal lines go, and the legend takes 32.
    if (total_height(lines) > room)
        std::erase_if(lines, [](const QGraphLegend* line) { return line->signal() != nullptr; });
    if (total_height(lines) > room)
        lines.clear();

    int top = window_.height() - total_height(lines);
    for (QGraphLegend* line : lines) {
        line->set_geometry({0, top, window_.width(), line->height_hint()});
        line->set_name_column(name_column);
        line->set_placed(true);
        top += line->height_hint();
    }
    return total_height(lines);
}

void QGraphLayout::place_shared_plot() const
{
    const bool overlapped = window_.signal_mode() == QGraphSignalMode::overlapped;
    const int height = std::max(x_axis_top_ - margin_, 0);

    // Hidden axes get their rows too: the rubber band zooms them by their height.
    if (overlapped) {
        for (const QGraphSignal* signal : window_.curves()) {
            signal->y_axis()->set_name_rotated(true);
            set_rows(*signal->y_axis(), margin_, height);
        }
    } else {
        set_rows(*window_.common_y_axis(), margin_, height);
    }

    // The width hints can be read only now that the rows are set. Each axis starts where the one
    // before it ends.
    int left = 0;
    for (QGraphYAxis* axis : overlapped ? window_.visible_y_axes() : std::vector{window_.common_y_axis()}) {
        set_columns(*axis, left, axis->width_hint());
        left += axis->geometry().width();
    }

    // Without this limit, axes wider than the window would leave the x axis and the curves a
    // negative width.
    left = std::min(left, window_.width());
    place_x_axis(left);
    for (QGraphSignal* signal : window_.curves())
        signal->set_geometry({left, margin_, window_.width() - left, height});
}

void QGraphLayout::place_separate_plots() const
{
    const auto curves = window_.curves();
    auto shown = curves;
    std::erase_if(shown, std::not_fn(&QGraphSignal::is_visible));

    int top = margin_;
    int axis_width = 0;
    for (const QGraphSignal* signal : shown) {
        // With x_axis_top_ at 200, a margin of 4 and three shown curves, the share is 66 and the
        // bands start at 4, 70 and 136. The last curve of the graph, if shown, takes the remaining
        // 64 instead, which makes up for the top margin and the rounding. With no curve shown the
        // loop does not run, so the divisor is never zero.
        const int share = std::max(x_axis_top_ / static_cast<int>(shown.size()), min_band_height);
        const int band = signal == curves.back() ? x_axis_top_ - top : share;
        QGraphYAxis& axis = *signal->y_axis();
        axis.set_name_rotated(false);
        set_rows(axis, top, band - 2 * margin_);
        axis_width = std::max(axis_width, axis.width_hint());
        top += band;
    }

    axis_width = std::min(axis_width, window_.width());
    place_x_axis(axis_width);
    // This needs a second pass, because the common width is known only after the last axis has its
    // rows.
    for (QGraphSignal* signal : shown) {
        set_columns(*signal->y_axis(), 0, axis_width);
        const QRect& axis = signal->y_axis()->geometry();
        signal->set_geometry({axis_width, axis.top(), window_.width() - axis_width, axis.height()});
    }
}

void QGraphLayout::place_x_axis(int left) const
{
    window_.x_axis()->set_geometry({left, x_axis_top_, window_.width() - left, x_axis_height_});
}
