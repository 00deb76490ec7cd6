/*
 * Builds and paints a legend line, whose text depends on whether it has a signal: with one it
 * shows the curve's values or range, without one the position of a cursor. The texts are not
 * stored but computed in paint(), so a change at a crossing only has to trigger a repaint. The
 * column where the values start comes from outside through set_name_column(), and must be set
 * before painting for the lines to align.
 */
#include "widgets/graph/graph_legend.h"

#include "widgets/graph/graph_crossing.h"
#include "widgets/graph/graph_signal.h"

#include <QPainter>

namespace {

constexpr int color_box_width = 30;

QString number(double value)
{
    // Three significant digits, padded on the left to ten characters: 3.14159 gives six spaces and
    // "3.14". The padding keeps the texts behind a number from shifting as its length changes.
    return QString::asprintf("%10.3g", value);
}

bool is_shown(const QGraphCrossing* crossing)
{
    return crossing && crossing->is_visible();
}

} // namespace

QGraphLegend::QGraphLegend(QGraphWindow* window)
    : QGraphRegion(window, becomes_current | selectable | takes_double_click | click_toggles_selection)
{
}

void QGraphLegend::set_signal(QGraphSignal* signal, QGraphYAxis* y_axis)
{
    signal_ = signal;
    y_axis_ = y_axis;
}

void QGraphLegend::set_crossings(QGraphCrossing* first, QGraphCrossing* second)
{
    first_ = first;
    second_ = second;
    for (const QGraphCrossing* crossing : {first, second}) {
        if (crossing)
            connect(crossing, &QGraphCrossing::values_changed, this, &QGraphLegend::repaint);
    }
}

QString QGraphLegend::value_text() const
{
    return signal_ ? signal_text() : cursor_text();
}

QString QGraphLegend::signal_text() const
{
    const auto value_at = [this](const QGraphCrossing* crossing) {
        return number(signal_->value_at_time(crossing->x_value()));
    };
    // The order of these cases matters: values at the cursors win over the "OFF" text, so a hidden
    // signal still shows them. A second crossing shown without the first counts as no cursor.
    if (is_shown(first_) && is_shown(second_))
        return QStringLiteral(": y1=%1, y2=%2").arg(value_at(first_), value_at(second_));
    if (is_shown(first_))
        return QStringLiteral(": x=%1, y=%2").arg(number(first_->x_value()), value_at(first_));
    if (!signal_->is_visible())
        return tr("  OFF !!");
    return QStringLiteral(" [%1 ... %2]").arg(number(signal_->y_axis()->lower()), number(signal_->y_axis()->upper()));
}

QString QGraphLegend::cursor_text() const
{
    if (!is_shown(first_))
        return {};

    QString text = QStringLiteral(": x=") + number(first_->x_value());
    if (first_->y_axis())
        text += QStringLiteral(", y=") + number(first_->y_value());
    if (second_) {
        // Differences run from the first crossing to the second: positions 2 and 5 give dx=3,
        // swapped ones -3.
        text += QStringLiteral(", dx=") + number(second_->x_value() - first_->x_value());
        if (first_->y_axis() || second_->y_axis())
            text += QStringLiteral(", dy=") + number(second_->y_value() - first_->y_value());
    }
    return text;
}

void QGraphLegend::set_selected(bool selected)
{
    if (selected == is_selected())
        return;
    QGraphRegion::set_selected(selected);
    if (y_axis_)
        y_axis_->set_selected(selected);
}

void QGraphLegend::double_click_action()
{
    // The line does not switch the signal itself; it asks for the opposite of the present
    // visibility and leaves the change to the receiver.
    if (signal_)
        emit set_signal_active(signal_, !signal_->is_visible());
    if (first_)
        first_->double_click_action();
}

int QGraphLegend::height_hint() const
{
    return metrics().line_height + metrics().leading;
}

void QGraphLegend::paint(QPainter* painter, const QRect& /*update_area*/)
{
    const QRect& area = geometry();
    paint_background(painter);

    // QRect::bottom() is the last row inside, so this is one less than the number of rows. For 17
    // rows it is 16, and the box gets a margin of 1 and 14 rows.
    const int height = area.bottom() - area.top();
    const int margin = height >= 4 ? 1 : 0;
    const QRect box(area.left(), area.top() + margin, color_box_width, height - 2 * margin);
    painter->fillRect(box, Qt::white);
    painter->fillRect(box.adjusted(1, 1, -1, -1), color());

    const int x = area.left() + color_box_width + metrics().digit_width;
    const int baseline = area.bottom() - metrics().descent;
    // The true width of the column: a font's characters need not be a whole number of pixels wide.
    const int name_width = painter->fontMetrics().horizontalAdvance(QString(name_column_, QLatin1Char('0')));
    painter->setPen(Qt::white);
    painter->drawText(x, baseline, caption());
    painter->drawText(x + name_width, baseline, value_text());
}
