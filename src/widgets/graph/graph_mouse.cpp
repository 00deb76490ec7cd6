/*
 * Follows one mouse gesture at a time: press() picks and remembers a region, move() passes it the
 * way since the last event, and release() lets go of it. The rubber band runs beside this, with
 * its own state flag telling whether it is being drawn. What a region does with a movement depends
 * on its flags, and the control key turns scrolling into scaling. Clicks and the wheel look for
 * the nearest curve where curves overlap, while hovering and the rubber band take the region under
 * the mouse as it is.
 */
#include "widgets/graph/graph_mouse.h"

#include "widgets/graph/graph_rubber.h"
#include "widgets/graph/graph_signal.h"
#include "widgets/graph/graph_window.h"

#include <QMouseEvent>

namespace {

constexpr double max_pick_distance = 15;
constexpr int wheel_steps_per_region = 20;
constexpr QSize new_band_size(3, 3);

/// The flags that let a region react to movement in one direction.
struct Direction {
    QGraphRegion::Flag scrolls;
    QGraphRegion::Flag scales;

    bool applies_to(const QGraphRegion& region) const { return region.has_flag(scrolls) || region.has_flag(scales); }

    // Scaling and scrolling exclude each other in one call. Counts of zero are dropped here, so a
    // purely horizontal movement does not reach a region's vertical handling.
    void scroll_or_scale(QGraphRegion& region, bool scaling, int scroll_pixels, int scale_pixels) const
    {
        if (scaling && scale_pixels != 0 && region.has_flag(scales))
            region.scale_pixels(scale_pixels);
        if (!scaling && scroll_pixels != 0 && region.has_flag(scrolls))
            region.scroll_pixels(scroll_pixels);
    }
};

constexpr Direction vertical{QGraphRegion::scrolls_vertically, QGraphRegion::scales_vertically};
constexpr Direction horizontal{QGraphRegion::scrolls_horizontally, QGraphRegion::scales_horizontally};

bool has_control(const QInputEvent& event)
{
    return event.modifiers().testFlag(Qt::ControlModifier);
}

} // namespace

void QGraphMouse::press(const QMouseEvent& event)
{
    press_position_ = event.pos();
    last_position_ = event.pos();
    grabbed_ = region_for_click(event.pos());

    if (!grabbed_) {
        window_.deselect_all_regions();
        window_.set_current_region(nullptr);
    } else {
        if (grabbed_->has_flag(QGraphRegion::becomes_current))
            window_.set_current_region(grabbed_);
        if (grabbed_->has_flag(QGraphRegion::selectable))
            select(*grabbed_, has_control(event));
    }
    // This happens whether or not a region was grabbed: a press too far from the curves of a
    // shared plot clears the selection and can still open a band.
    start_rubber_band(event.pos());
}

void QGraphMouse::move(const QMouseEvent& event)
{
    if (event.buttons() == Qt::NoButton) {
        // The release goes to another window when a dialog opens during a drag.
        release();
        if (event.modifiers() == Qt::NoModifier)
            hover(event.pos());
        return;
    }
    // The control key is read anew for each event, so pressing it in mid-drag switches from
    // scrolling to scaling. The pointer becomes null by itself if the region is deleted during the
    // drag.
    if (grabbed_ && event.pos() != last_position_)
        drag(*grabbed_, event.pos(), has_control(event));
    // Must follow drag(), which measures its way from the previous position.
    last_position_ = event.pos();
    stretch_rubber_band(event.pos());
}

void QGraphMouse::release()
{
    grabbed_ = nullptr;
    // The check keeps set_state_flag(), which a region may override, from running when no band is
    // being drawn.
    if (window_.rubber()->state_flag())
        window_.rubber()->set_state_flag(false);
}

void QGraphMouse::double_click(const QMouseEvent& event)
{
    QGraphRegion* region = region_for_click(event.pos());
    if (region && region->has_flag(QGraphRegion::takes_double_click))
        region->double_click_action();
}

bool QGraphMouse::wheel(const QWheelEvent& event)
{
    QGraphRegion* region = region_for_click(event.position().toPoint());
    if (!region || !(vertical.applies_to(*region) || horizontal.applies_to(*region)))
        return false;

    // A region that reacts in both directions is treated as vertical.
    const bool is_vertical = vertical.applies_to(*region);
    const int length = is_vertical ? region->geometry().height() : region->geometry().width();
    const int notches = event.angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    // One notch moves by a twentieth of the region, but at least one pixel: 20 for a height of
    // 400. Turning the wheel forward therefore scrolls by -20 or, with control, widens the range
    // by 20.
    const int pixels = notches * std::max(length / wheel_steps_per_region, 1);
    (is_vertical ? vertical : horizontal).scroll_or_scale(*region, has_control(event), -pixels, pixels);
    return true;
}

QGraphRegion* QGraphMouse::region_for_click(const QPoint& point) const
{
    QGraphRegion* region = window_.region_at(point);
    if (!region || !region->has_flag(QGraphRegion::curve_area) || window_.signal_mode() == QGraphSignalMode::separate)
        return region;

    // Curves in a shared plot have the same rectangle, so the region found above says nothing
    // about which curve was meant. Beyond the pick distance the click counts as hitting nothing.
    QGraphNearestPoint nearest{.query = point};
    window_.find_nearest(nearest);
    return nearest.distance <= max_pick_distance ? nearest.signal : nullptr;
}

void QGraphMouse::select(QGraphRegion& region, bool extend)
{
    if (extend || region.has_flag(QGraphRegion::click_toggles_selection))
        window_.toggle_region_selection(&region);
    else if (!region.is_selected() || window_.selected_curves().size() != 1)
        window_.select_only(&region);
}

void QGraphMouse::start_rubber_band(const QPoint& point)
{
    auto* signal = qobject_cast<QGraphSignal*>(window_.region_at(point));
    if (!signal || !signal->has_flag(QGraphRegion::starts_rubber_band))
        return;
    QGraphRubber& band = *window_.rubber();
    band.set_target(signal);
    band.set_geometry({point, new_band_size});
    band.set_state_flag(true);
    band.set_visible(true);
}

void QGraphMouse::stretch_rubber_band(const QPoint& point)
{
    QGraphRubber& band = *window_.rubber();
    if (!band.state_flag() || !band.target())
        return;

    const QRect& bounds = band.target()->geometry();
    // The corners are sorted first, so the band can be drawn in any direction, and then limited to
    // the target. A press at (50, 40) dragged to (20, 90) over a target starting at x = 30 gives
    // left 30, top 40, width 20 and height 50.
    const int left = std::max(std::min(press_position_.x(), point.x()), bounds.left());
    const int top = std::max(std::min(press_position_.y(), point.y()), bounds.top());
    const int right = std::min(std::max(press_position_.x(), point.x()), bounds.right());
    const int bottom = std::min(std::max(press_position_.y(), point.y()), bounds.bottom());
    band.set_geometry({left, top, right - left, bottom - top});
}

void QGraphMouse::hover(const QPoint& point)
{
    // Curves have no shape of their own, so there is no need to search for the nearest.
    const QGraphRegion* region = window_.region_at(point);
    const auto shape =
        region && region->has_flag(QGraphRegion::has_hover_shape) ? region->hover_shape() : Qt::ArrowCursor;
    // Sets the cursor only on a change, since this runs for each movement without a button.
    if (window_.cursor().shape() != shape)
        window_.setCursor(shape);
}

void QGraphMouse::drag(QGraphRegion& region, const QPoint& point, bool scaling)
{
    if (region.has_flag(QGraphRegion::snaps_to_curves)) {
        QGraphNearestPoint nearest{.query = point};
        // Puts the region's centre on the point found: from (100, 50) to (103, 48) it moves by (3,
        // -2).
        if (window_.find_nearest(nearest))
            region.move_by(nearest.found.x() - region.centre().x(), nearest.found.y() - region.centre().y());
    }

    const QPoint way = point - last_position_;
    region.move_by(region.has_flag(QGraphRegion::moves_horizontally) ? way.x() : 0,
                   region.has_flag(QGraphRegion::moves_vertically) ? way.y() : 0);
    // The curves follow the mouse; scaling zooms out upwards and to the left.
    vertical.scroll_or_scale(region, scaling, way.y(), -way.y());
    horizontal.scroll_or_scale(region, scaling, -way.x(), -way.x());
}
