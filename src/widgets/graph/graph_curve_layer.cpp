/*
 * Paints curves through an off-screen layer that holds one byte of colour number per device pixel.
 * paint_graph_curves() splits the curves into groups that fit the number range, and each group
 * gets its own CurveLayer. draw() has to be called once per curve, in painting order, because it
 * adds the colour that the following strokes use; paint() then translates the numbers into
 * colours, strip by strip. Coordinates arrive in window pixels and are turned into device pixels
 * on entry.
 */
#include "widgets/graph/graph_curve_layer.h"

#include "widgets/graph/graph_curve_shape.h"
#include "widgets/graph/graph_signal.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

/// The number of a colour in a layer; 0 is transparent.
using Ink = uint8_t;
// 255 curves use the numbers 1 to 255. One more would wrap round to 0 and become transparent.
constexpr std::size_t max_curves_per_layer = std::numeric_limits<Ink>::max();
/// The layer is painted in strips so narrow that their columns stay in the cache.
constexpr int strip_width = 32;

/// Thin lines in a part of the window, stored column by column in device pixels.
class CurveLayer {
public:
    CurveLayer(const QRect& area, double pixel_ratio);

    /// Draws lines that run from left to right, as far as they lie in `clip`.
    void draw(const std::vector<QLine>& lines, const QColor& color, const QRect& clip);
    void paint(QPainter& painter) const;

private:
    /// The rows of a strip that hold any ink.
    struct Rows {
        // These values mark an empty strip: top lies below bottom, and the first min and max
        // replace both.
        int top = std::numeric_limits<int>::max();
        int bottom = -1;
    };

    double to_device(int position) const { return std::floor(position * pixel_ratio_ + 0.5); }
    QRect to_device(const QRect& area) const;
    void draw_line(const QLine& line, const QRect& device_clip);
    /// Moves the pen straight down from `top` to `bottom`.
    void stroke(int x, double top, double bottom, const QRect& device_clip);
    void fill_column(std::size_t column, int first_row, int last_row);
    void paint_strip(QPainter& painter, int left, const Rows& rows, QImage& buffer) const;

    // The order of the members matters: the constructor computes each of the next ones from those
    // before it, and to_device() already needs the ratio.
    double pixel_ratio_;
    int line_width_;
    QRect device_area_;
    std::vector<Ink> pixels_;
    std::vector<Rows> strips_;
    std::vector<QRgb> colors_{0};
};

// The pixels start as 0, which is transparent. The number of strips is rounded up, so 70 columns
// take 3 strips. The line width is the ratio without its fraction, but at least 1: 1.5 gives 1 and
// 2 gives 2.
CurveLayer::CurveLayer(const QRect& area, double pixel_ratio)
    : pixel_ratio_(pixel_ratio), line_width_(std::max(static_cast<int>(pixel_ratio), 1)),
      // At a fractional scale the painter's clipping may round the other way.
      device_area_(to_device(area).adjusted(-1, -1, 1, 1)),
      pixels_(static_cast<std::size_t>(device_area_.width()) * device_area_.height()),
      strips_((device_area_.width() + strip_width - 1) / strip_width)
{
}

QRect CurveLayer::to_device(const QRect& area) const
{
    // QRect's right and bottom are inclusive, so the outer edge is scaled and 1 taken off again:
    // columns 0 to 9 become 0 to 19 at a ratio of 2.
    return {area.topLeft() * pixel_ratio_, (area.bottomRight() + QPoint(1, 1)) * pixel_ratio_ - QPoint(1, 1)};
}

void CurveLayer::draw(const std::vector<QLine>& lines, const QColor& color, const QRect& clip)
{
    // Premultiplied to match the format of the buffer in paint().
    colors_.push_back(qPremultiply(color.rgba()));
    // Cutting the clip to the layer's area is what keeps all later writes inside pixels_.
    const QRect device_clip = to_device(clip) & device_area_;
    for (const QLine& line : lines)
        draw_line(line, device_clip);
}

void CurveLayer::draw_line(const QLine& line, const QRect& device_clip)
{
    const int left = static_cast<int>(to_device(line.x1()));
    const int right = static_cast<int>(to_device(line.x2()));
    const double start = to_device(line.y1());
    const double end = to_device(line.y2());
    const double top = std::min(start, end);
    const double bottom = std::max(start, end);

    // A vertical line is handled first, since its slope would be a division by zero.
    if (left == right) {
        stroke(left, top, bottom, device_clip);
        return;
    }

    // A flat line gets one pixel in each column; a steep one the rows that it passes between the column's edges.
    const double slope = (end - start) / (right - left);
    const auto y_at = [&](double x) { return start + slope * (x - left); };
    // Strokes widen to the right, so columns just left of the clip can still reach into it.
    // Starting and ending near the clip also spares the steps of a long line outside it.
    for (int x = std::max(left, device_clip.left() - line_width_); x <= std::min(right, device_clip.right()); ++x) {
        if (std::abs(slope) <= 1) {
            const double row = std::floor(y_at(x) + 0.5);
            stroke(x, row, row, device_clip);
        } else {
            // Each column ends one row before the next begins. From (0, 0) with a slope of 3,
            // column 1 gets rows 2 to 4 and column 2 starts at 5. At the line's ends the rows are
            // cut to top and bottom, so column 0 gets 0 to 1 and not -1 to 1.
            const double entry = std::ceil(y_at(x - 0.5));
            const double exit = std::ceil(y_at(x + 0.5));
            stroke(x, std::max(std::min(entry, exit), top), std::min(std::max(entry, exit) - 1, bottom), device_clip);
        }
    }
}

void CurveLayer::stroke(int x, double top, double bottom, const QRect& device_clip)
{
    // The rows stay double until they are clipped, because a curve far outside the window may give
    // values that do not fit an int.
    top = std::max<double>(top, device_clip.top());
    bottom = std::min<double>(bottom + line_width_ - 1, device_clip.bottom());
    if (top > bottom)
        return;

    const int first_row = static_cast<int>(top) - device_area_.top();
    const int last_row = static_cast<int>(bottom) - device_area_.top();
    const int right = std::min(x + line_width_ - 1, device_clip.right());
    for (x = std::max(x, device_clip.left()); x <= right; ++x)
        fill_column(x - device_area_.left(), first_row, last_row);
}

void CurveLayer::fill_column(std::size_t column, int first_row, int last_row)
{
    // The newest colour replaces whatever number was there, so a later curve covers an earlier one
    // without blending.
    const auto ink = static_cast<Ink>(colors_.size() - 1);
    std::fill_n(&pixels_[column * device_area_.height() + first_row], last_row - first_row + 1, ink);
    Rows& rows = strips_[column / strip_width];
    rows = {std::min(rows.top, first_row), std::max(rows.bottom, last_row)};
}

void CurveLayer::paint(QPainter& painter) const
{
    // One buffer serves all strips and is never cleared; paint_strip() fills exactly the part that
    // it then draws.
    QImage buffer(strip_width, device_area_.height(), QImage::Format_ARGB32_Premultiplied);
    painter.save();
    // Undoes the device's scaling, so that one pixel of the layer meets one of the device.
    painter.scale(1 / pixel_ratio_, 1 / pixel_ratio_);
    int left = 0;
    for (const Rows& rows : strips_) {
        if (rows.top <= rows.bottom)
            paint_strip(painter, left, rows, buffer);
        left += strip_width;
    }
    painter.restore();
}

void CurveLayer::paint_strip(QPainter& painter, int left, const Rows& rows, QImage& buffer) const
{
    // The last strip may be narrower: 70 columns give widths of 32, 32 and 6.
    const int width = std::min(strip_width, device_area_.width() - left);
    const std::size_t column_length = device_area_.height();
    const Ink* strip = &pixels_[left * column_length];
    auto* target = reinterpret_cast<QRgb*>(buffer.bits());
    for (int y = rows.top; y <= rows.bottom; ++y) {
        // Turns columns into rows. The index relies on rows without padding, which holds for
        // 32-bit pixels.
        for (int x = 0; x < width; ++x)
            target[y * strip_width + x] = colors_[strip[x * column_length + y]];
    }
    painter.drawImage(device_area_.topLeft() + QPoint(left, rows.top), buffer,
                      QRect(0, rows.top, width, rows.bottom - rows.top + 1));
}

/// The part of the area in which a curve is painted.
QRect shown_part(const QGraphSignal& curve, const QRect& area)
{
    // An empty rectangle stands for a hidden curve or one without an axis.
    return curve.is_visible() && curve.y_axis() ? curve.geometry() & area : QRect();
}

void paint_in_one_layer(QPainter& painter, std::span<QGraphSignal* const> curves, const QRect& update_area)
{
    // The layer covers only what the curves of this group occupy.
    QRect area;
    for (const QGraphSignal* curve : curves)
        area |= shown_part(*curve, update_area);
    if (area.isEmpty())
        return;

    CurveLayer layer(area, painter.device()->devicePixelRatioF());
    for (const QGraphSignal* curve : curves) {
        // The shape is limited to the visible columns, but the clip is the curve's whole geometry,
        // so that the layer's extra margin gets ink too.
        if (const QRect part = shown_part(*curve, area); !part.isEmpty())
            layer.draw(QGraphCurveShape(*curve, part.left(), part.right()).lines(), curve->color(), curve->geometry());
    }
    layer.paint(painter);
}

} // namespace

void paint_graph_curves(QPainter& painter, std::span<QGraphSignal* const> curves, const QRect& update_area)
{
    // 300 curves are painted as 255 and then 45, which keeps their order.
    while (!curves.empty()) {
        const std::size_t count = std::min(curves.size(), max_curves_per_layer);
        paint_in_one_layer(painter, curves.first(count), update_area);
        curves = curves.subspan(count);
    }
}
