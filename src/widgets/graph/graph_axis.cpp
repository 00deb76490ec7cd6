/*
 * Keeps an axis's range valid while it is set, zoomed or shifted. Requested bounds pass through
 * usable_range(), and a rejected pair leaves the old range in place. set_range() also recomputes
 * sizes, lets the subclass follow and emits signals; shift_range() does none of this.
 */
#include "widgets/graph/graph_axis.h"

#include "widgets/graph/graph_undo_command_zoom.h"

#include <QUndoStack>

#include <utility>

QGraphAxis::QGraphAxis(QGraphWindow* window, QUndoStack* stack, Flags flags, Qt::CursorShape hover_shape,
                       QGraphRange range)
    : QGraphRegion(window, flags, hover_shape), undo_stack_(stack), range_(range)
{
}

void QGraphAxis::set_range(double upper, double lower)
{
    const auto range = usable_range(upper, lower);
    if (!range)
        return;

    const QGraphRange before = std::exchange(range_, *range);
    size_changed();
    range_applied();
    if (range_ != before)
        emit limits_changed();
    if (width_hint() > geometry().width() || height_hint() > geometry().height())
        emit layout_change_required();
}

void QGraphAxis::zoom_to(double upper, double lower, const QString& description)
{
    if (!undo_stack_)
        set_range(upper, lower);
    else if (const auto range = usable_range(upper, lower))
        undo_stack_->push(std::make_unique<QGraphUndoCommandZoom>(this, *range, description).release());
}

void QGraphAxis::font_metrics_update()
{
    QGraphRegion::font_metrics_update();
    size_changed();
}

void QGraphAxis::shift_range(double distance)
{
    range_ = usable_range(range_.upper + distance, range_.lower + distance).value_or(range_);
}

std::optional<QGraphRange> QGraphAxis::usable_range(double upper, double lower)
{
    // 50 and 50 become 55 and 45; 0 and 0 become 1 and -1.
    if (upper == lower) {
        const double margin = std::max(1.0, std::abs(upper) / 10);
        upper += margin;
        lower -= margin;
    }
    // A NaN bound passes the comparison but fails isfinite().
    if (upper < lower || !std::isfinite(upper - lower))
        return std::nullopt;
    return QGraphRange{upper, lower};
}
