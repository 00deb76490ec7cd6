/*
 * Keeps the state that the parts of a graph have in common and tells the window which pixels to
 * paint again. The setters here that repaint or emit first compare old and new values, so
 * repeating a call costs nothing. Painting itself happens later, when the window handles the
 * update.
 */
#include "widgets/graph/graph_region.h"

#include "widgets/graph/graph_window.h"

#include <QPainter>

namespace {

constexpr QRgb selection_color = qRgb(0, 0, 128);

} // namespace

QGraphRegion::QGraphRegion(QGraphWindow* window, Flags flags, Qt::CursorShape hover_shape)
    : window_(window), flags_(flags), hover_shape_(hover_shape)
{
    // Named with its class because an override in a derived class cannot run during construction.
    QGraphRegion::font_metrics_update();
}

void QGraphRegion::set_geometry(const QRect& geometry)
{
    // A mere change of position does not call size_changed(), so whoever moves a region must
    // repaint it, as move_by() does.
    const bool resized = geometry.size() != geometry_.size();
    geometry_ = geometry;
    if (resized)
        size_changed();
}

void QGraphRegion::move_by(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // Once for the pixels being left and, after the move, once for those newly covered.
    repaint();
    set_geometry(geometry_.translated(dx, dy));
    repaint();
}

void QGraphRegion::set_selected(bool selected)
{
    if (!has_flag(selectable) || selected == selected_)
        return;
    selected_ = selected;
    repaint();
}

void QGraphRegion::set_visible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    emit activity_changed();
}

void QGraphRegion::font_metrics_update()
{
    const QFontMetrics font = window_->fontMetrics();
    metrics_ = {
        .line_height = std::max(font.height(), 1),
        .leading = font.leading(),
        .ascent = font.ascent(),
        .descent = font.descent(),
        .digit_width = font.horizontalAdvance(QLatin1Char('0')),
    };
}

QPoint QGraphRegion::centre() const
{
    return geometry_.topLeft() + QPoint(geometry_.width() / 2, geometry_.height() / 2);
}

QString QGraphRegion::caption() const
{
    return unit_.isEmpty() ? name_ : QStringLiteral("%1 [%2]").arg(name_, unit_);
}

void QGraphRegion::set_current(bool current)
{
    if (current == current_)
        return;
    current_ = current;
    repaint();
}

void QGraphRegion::set_flags(Flags flags, bool on)
{
    flags_ = on ? flags_ | flags : flags_ & ~flags;
}

void QGraphRegion::repaint()
{
    // Uses paint_area() because a region may paint beyond its geometry.
    window_->update(paint_area());
}

void QGraphRegion::paint_background(QPainter* painter) const
{
    painter->fillRect(geometry_, is_selected() ? QColor(selection_color) : window_->background_color());
}

void QGraphRegion::paint_outline(QPainter* painter, Qt::PenStyle style) const
{
    painter->setPen(QPen(color_, 0, style));
    // QPainter::drawRect() with a thin pen covers one pixel more than the width and height, hence
    // the -1.
    painter->drawRect(geometry_.adjusted(0, 0, -1, -1));
}
