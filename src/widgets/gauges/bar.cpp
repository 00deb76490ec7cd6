/*
 * Draws a sunken trough with a bar inside and a ruler beside or below it. layoutScale() places the
 * trough first and then the labels, and everything that is drawn takes its position from the
 * trough, so a layout must come before drawing. pixelsPerUnit() links values to pixels. When it is
 * not finite, the frame, the text and the ruler's line can still appear, but ticks, labels and bar
 * are left out.
 */
#include "widgets/gauges/bar.h"

#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int frame_width = 2;
constexpr int thickness = 10;
constexpr int framed_thickness = thickness + 2 * frame_width;
/// A tick that touches its label would read as a minus sign.
constexpr int label_gap = 3;

/// Adds a half and cuts toward zero, so negative distances come out one pixel shorter.
int to_pixels(double distance)
{
    // So 2.6 gives 3, but -2.6 gives -2.
    return static_cast<int>(distance + 0.5);
}

} // namespace

QtBar::QtBar(QWidget* parent, const QString& name, Qt::WindowFlags flags, Qt::Orientation orientation)
    : QtScale(parent, name, flags), orientation_(orientation)
{
    swallowMouseEvents();
}

int QtBar::targetSteps() const
{
    // Allows one step for every two text lines: a height of 200 with a font height of 16 gives 6.
    // The lower limit of 1 prevents a division by zero.
    return isVertical() ? height() / (2 * std::max(fontMetrics().height(), 1)) : QtScale::targetSteps();
}

QString QtBar::labelText(double value, int decimals) const
{
    // The blanks keep neighbours in a row apart.
    const QString number = QtScale::labelText(value, decimals);
    return isVertical() ? number : "  " + number + "  ";
}

double QtBar::pixelsPerUnit() const
{
    return length() / (rangeMax() - rangeMin());
}

bool QtBar::hasUsableRange() const
{
    // Equal ends make pixelsPerUnit() infinite, and ends very far apart can overflow the
    // difference. Neither may reach the conversion to int.
    return std::isfinite(rangeMax() - rangeMin()) && std::isfinite(pixelsPerUnit());
}

int QtBar::coordinateOf(double value) const
{
    // The clamp holds values from outside the range at the ends of the trough. For a range of 0 to
    // 100 and a length of 200, 25 gives 50, which a vertical bar counts from the bottom because y
    // grows downward.
    const int position = to_pixels(std::clamp((value - rangeMin()) * pixelsPerUnit(), 0.0, 1.0 * length()));
    return isVertical() ? trough_.top() + length() - position : trough_.left() + position;
}

bool QtBar::layoutVertical()
{
    const int font_height = fontMetrics().height();
    const int margin = font_height / 2;
    const int text_height = text().isEmpty() ? 0 : font_height;
    // Half a text line stays free at both ends for the outermost labels. A height of 200 and a
    // font height of 16 leave 164 with a text below, and the trough then starts at 10.
    const int length = height() - 2 * frame_width - 2 * margin - text_height;

    has_text_room_ = length >= 1;
    // When no length is left, the margin is given up and one pixel kept, so the trough never
    // becomes empty.
    trough_ = QRect(frame_width, frame_width + (length >= 1 ? margin : 0), thickness, std::max(length, 1));
    return width() >= framed_thickness + tick_length + largestLabel().width() && height() >= 2 * frame_width;
}

bool QtBar::layoutHorizontal()
{
    // A label centred on an end of the range reaches half its width beyond the trough.
    const int margin = largestLabel().width() / 2;
    const int length = width() - 2 * frame_width - 2 * margin;

    has_text_room_ = true;
    trough_ = QRect(frame_width + (length >= 1 ? margin : 0), frame_width, std::max(length, 1), thickness);
    return height() >= framed_thickness + tick_length + fontMetrics().height() && width() >= 2 * frame_width;
}

void QtBar::layoutScale()
{
    // Called before paintLabels() is asked, because it also places the trough, which is needed
    // without labels too.
    const bool has_label_room = isVertical() ? layoutVertical() : layoutHorizontal();
    labels_shown_ = paintLabels() && has_label_room && hasUsableRange();
    if (!labels_shown_)
        return;

    const QFontMetrics metrics = fontMetrics();
    const int beyond_ticks = framed_thickness + tick_length;
    // In a narrow vertical bar the gap shrinks from 3 down to 0 before the labels are dropped;
    // layoutVertical() has made sure that it cannot be negative here.
    const int gap = std::min(label_gap, width() - beyond_ticks - largestLabel().width());
    for (ScaleLabel& label : labels_) {
        const int along = coordinateOf(label.value);
        if (isVertical())
            label.rect.moveTo(beyond_ticks + gap, along + metrics.height() / 2 - metrics.descent());
        else
            label.rect.moveTo(along - label.rect.width() / 2, beyond_ticks + metrics.height());
    }
}

void QtBar::drawBackground(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawFrame(painter);
    drawPixmap(painter);
    drawText(painter);
    if (paintScale())
        drawScale(painter);
    drawLabels(painter);
}

void QtBar::drawFrame(QPainter& painter) const
{
    // The trough is the inner area, so the frame lies around it.
    const QRect outline = trough_.adjusted(-frame_width, -frame_width, frame_width, frame_width);
    qDrawShadePanel(&painter, outline, palette(), true, frame_width);
}

void QtBar::drawText(QPainter& painter) const
{
    if (!has_text_room_)
        return;
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText((width() - metrics.horizontalAdvance(text())) / 2, height() - metrics.descent(), text());
}

void QtBar::drawScale(QPainter& painter) const
{
    if ((isVertical() ? width() : height()) < framed_thickness + tick_length)
        return;

    // Lines are filled rectangles: those stay sharp at every screen density.
    const auto draw_mark = [&](int along, int along_size, int across_size) {
        const QRect mark = isVertical() ? QRect(framed_thickness, along, across_size, along_size)
                                        : QRect(along, framed_thickness, along_size, across_size);
        painter.fillRect(mark, palette().color(QPalette::WindowText));
    };
    // Positions run from 0 to length() inclusive, so the line needs one pixel more to reach the
    // last tick.
    draw_mark(isVertical() ? trough_.top() : trough_.left(), length() + 1, 1);
    if (!hasUsableRange())
        return;
    for (const ScaleLabel& label : labels_)
        draw_mark(coordinateOf(label.value), 1, tick_length);
}

void QtBar::drawIndicator(QPainter& painter)
{
    // NaN would pass both range comparisons below and then be converted to int.
    if (!hasUsableRange() || std::isnan(value()))
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (value() < rangeMin() || value() > rangeMax()) {
        painter.fillRect(trough_, Qt::red);
        return;
    }

    // A range of 10 to 50 grows from 10, one of -50 to -10 from -10.
    const double base = std::clamp(0.0, rangeMin(), rangeMax());
    const int from = to_pixels((base - rangeMin()) * pixelsPerUnit());
    const int extent = to_pixels((value() - base) * pixelsPerUnit());
    // The bar may extend either way from its base. With a range of -50 to 50 and a length of 200,
    // -20 gives from 100, extent -39, start 61 and size 39; a vertical bar then covers 100 to 139
    // from the top.
    const int start = std::min(from, from + extent);
    const int size = std::abs(extent);
    const QRect bar =
        isVertical() ? QRect(0, length() - start - size, thickness, size) : QRect(start, 0, size, thickness);
    // Both parts are rounded separately and can together exceed the trough by a pixel, which the
    // intersection cuts off.
    painter.fillRect(bar.translated(trough_.topLeft()) & trough_, Qt::darkBlue);
}
