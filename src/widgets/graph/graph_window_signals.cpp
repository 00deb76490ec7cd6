// How the graph adds, finds, changes and removes its signals.

#include "widgets/graph/graph_window.h"

#include "widgets/graph/graph_dialog_signal_properties.h"
#include "widgets/graph/graph_legend.h"
#include "widgets/graph/graph_rubber.h"
#include "widgets/graph/graph_signal.h"
#include "widgets/graph/graph_x_axis.h"
#include "widgets/graph/graph_y_axis.h"
#include "widgets/prompts.h"

#include <QUndoStack>

namespace {

constexpr QGraphRange default_range{.upper = 10, .lower = -10};

// Steps the hue by 41 degrees so that neighbours differ clearly: indices 0, 1 and 2 give 0, 41 and
// 82, and index 9 wraps from 369 to 9. Index 32 starts again at 0.
QColor palette_color(std::size_t index)
{
    constexpr std::size_t palette_size = 32;
    constexpr int hue_step = 41;
    return QColor::fromHsv(static_cast<int>(index % palette_size) * hue_step % 360, 255, 255).toRgb();
}

/// Widens a range, which may still be missing, to hold another.
void include(std::optional<QGraphRange>& range, double upper, double lower)
{
    // Starts from the first range itself, not from zero, so 8 to 5 is not stretched to reach 0;
    // adding 6 to 2 then gives 8 to 2.
    range =
        range ? QGraphRange{std::max(range->upper, upper), std::min(range->lower, lower)} : QGraphRange{upper, lower};
}

} // namespace

// Identifiers only count up, so one is not reused after a removal. The automatic colour depends on
// the number of signals present and can therefore repeat.
int QGraphWindow::add_signal(std::unique_ptr<QGraphSignal> new_signal, bool auto_color)
{
    Track track{std::make_unique<QGraphYAxis>(this, undo_stack_), std::make_unique<QGraphLegend>(this),
                std::move(new_signal)};
    QGraphSignal* signal = track.signal.get();
    const int id = next_id_++;
    const QColor color = auto_color ? palette_color(tracks_.size()) : signal->color();
    // The three regions of a track share one identifier; `forget_signal` and `y_axis_by_id` rely
    // on that.
    for (QGraphRegion* region : std::array<QGraphRegion*, 3>{signal, track.axis.get(), track.legend.get()}) {
        region->set_id(id);
        region->set_name(signal->name());
        region->set_unit(signal->unit());
        region->set_color(color);
        regions_.push_back(region);
    }

    track.axis->set_range(signal->user_upper(), signal->user_lower());
    connect_track(track);
    signal->set_flags(QGraphRegion::starts_rubber_band, !online_);
    signal->set_visible(true);
    apply_signal_mode(track);
    // Overrides `apply_signal_mode` for the overlapped mode, which ties the axis to the legend's
    // selection: a new axis shows at once.
    track.axis->set_visible(signal_mode_ != QGraphSignalMode::common);
    // Moving the track leaves its regions where they are on the heap, so the pointers in
    // `regions_` and in the connections stay valid.
    tracks_.push_back(std::move(track));

    // The regions were appended at the end, while `regions_` must run from the highest z to the
    // lowest.
    enforce_zorder();
    update_common_range();
    recalc_layout();
    return id;
}

void QGraphWindow::connect_track(const Track& track)
{
    QGraphSignal* signal = track.signal.get();
    QGraphYAxis* axis = track.axis.get();
    QGraphLegend* legend = track.legend.get();

    signal->set_x_axis(x_axis());
    signal->set_legend(legend);
    axis->set_legend(legend);
    legend->set_signal(signal, axis);
    legend->set_crossings(crossing(0), crossing(1));
    // The signal is registered with its own axis and the common one alike; `apply_signal_mode`
    // picks the one it is drawn against. Being registered with the x axis is what makes it appear
    // in `curves()`.
    axis->add_signal(signal);
    common_y_axis_->add_signal(signal);
    x_axis_->add_signal(signal);

    connect_axis(axis);
    connect(axis, &QGraphYAxis::set_signal_active, this, &QGraphWindow::set_signal_active);
    connect(legend, &QGraphLegend::set_signal_active, this, &QGraphWindow::set_signal_active);
    connect(signal, &QGraphSignal::show_properties_dialog, this,
            qOverload<QGraphSignal*>(&QGraphWindow::show_properties_dialog));
    connect(signal, &QGraphSignal::activity_changed, legend, &QGraphLegend::repaint);
    connect(axis, &QGraphAxis::limits_changed, legend, &QGraphLegend::repaint);
    connect(common_y_axis(), &QGraphAxis::limits_changed, legend, &QGraphLegend::repaint);
}

void QGraphWindow::apply_signal_mode(const Track& track)
{
    const bool separate = signal_mode_ == QGraphSignalMode::separate;
    const bool overlapped = signal_mode_ == QGraphSignalMode::overlapped;
    // Read before the selection is cleared below, so that it can be restored once the flags have
    // changed.
    const bool selected = track.legend->is_selected();

    // An overlapped axis shows the selection by being there, and a click on it must not make it vanish.
    track.legend->set_selected(false);
    track.axis->set_flags(QGraphRegion::selectable | QGraphRegion::click_toggles_selection, !overlapped);
    track.legend->set_selected(selected);

    // Separate: the axis follows its signal. Overlapped: it follows the selection. Common: it is
    // hidden.
    track.axis->set_visible(separate ? track.signal->is_visible() : overlapped && selected);
    // In separate mode a signal shows either its axis or its legend line, so a hidden signal can
    // still be reached through the legend.
    track.legend->set_visible(!separate || !track.signal->is_visible());
    track.signal->set_y_axis(separate || overlapped ? track.axis.get() : common_y_axis());
}

void QGraphWindow::remove_signal(QGraphSignal* signal)
{
    const auto found = std::ranges::find(tracks_, signal, [](const Track& track) { return track.signal.get(); });
    if (found == tracks_.end())
        return;

    // Whatever else refers to these regions holds a guarded pointer, which lets go when they are deleted on return.
    const Track removed = std::move(*found);
    // The entry just moved from holds null pointers, which lookups such as `y_axis_by_id` would
    // dereference, so it goes before anything else runs.
    tracks_.erase(found);
    forget_signal(signal);
    if (rubber_->target() == signal)
        rubber_->set_visible(false);

    // Comes after `forget_signal`, so that the limits of the removed signal no longer count.
    update_common_range();
    recalc_layout();
}

void QGraphWindow::forget_signal(QGraphSignal* signal)
{
    // Takes out the signal, its axis and its legend line in one pass, as they share the
    // identifier. The signal's own axis need not be told, since it is deleted with the track.
    std::erase_if(regions_, [&](const QGraphRegion* region) { return region->id() == signal->id(); });
    common_y_axis_->remove_signal(signal);
    x_axis_->remove_signal(signal);
}

// Guarded pointers to signals that are already gone turn null, and `remove_signal` finds no track
// for null and returns.
void QGraphWindow::delete_selected_signals()
{
    auto doomed = selected_curves();
    if (doomed.empty())
        doomed = curves();
    // The destructor of one signal may take others with it.
    for (const auto& signal : std::vector<QPointer<QGraphSignal>>(doomed.begin(), doomed.end()))
        remove_signal(signal);
}

void QGraphWindow::delete_all_signals()
{
    // With nothing selected, `delete_selected_signals` falls back to all signals.
    deselect_all_regions();
    delete_selected_signals();
}

std::vector<QGraphSignal*> QGraphWindow::curves() const
{
    // The x axis keeps the list, hidden signals included. Callers get a copy, which they may
    // filter or hold while signals are removed.
    return x_axis_->curves();
}

std::vector<QGraphSignal*> QGraphWindow::selected_curves() const
{
    auto selected = curves();
    std::erase_if(selected, std::not_fn(&QGraphSignal::is_selected));
    return selected;
}

std::vector<QGraphSignal*> QGraphWindow::affected_curves() const
{
    auto affected = selected_curves();
    if (affected.empty())
        affected = curves();
    // Filters after the fallback: if the only selected signal is hidden, the result is empty and
    // not all visible signals.
    std::erase_if(affected, std::not_fn(&QGraphSignal::is_visible));
    return affected;
}

QGraphSignal* QGraphWindow::signal_by_id(int id) const
{
    const auto& all = x_axis_->curves();
    const auto found = std::ranges::find(all, id, &QGraphSignal::id);
    return found == all.end() ? nullptr : *found;
}

QGraphYAxis* QGraphWindow::y_axis_by_id(int id) const
{
    const auto found = std::ranges::find(tracks_, id, [](const Track& track) { return track.axis->id(); });
    return found == tracks_.end() ? nullptr : found->axis.get();
}

std::vector<QGraphYAxis*> QGraphWindow::visible_y_axes() const
{
    std::vector<QGraphYAxis*> axes;
    for (const Track& track : tracks_) {
        if (track.axis->is_visible())
            axes.push_back(track.axis.get());
    }
    return axes;
}

// The same record passes from signal to signal and carries the result. If no signal is searched,
// the caller gets back the `signal` it put in.
QGraphSignal* QGraphWindow::find_nearest(QGraphNearestPoint& nearest) const
{
    for (QGraphSignal* signal : x_axis_->curves()) {
        if (signal->is_visible() && signal->geometry().contains(nearest.query))
            signal->find_nearest(nearest);
    }
    return nearest.signal;
}

void QGraphWindow::set_signal_active(QGraphSignal* signal, bool active)
{
    if (signal->is_visible() == active)
        return;
    signal->set_visible(active);
    // Axis and legend line trade places, as in `apply_signal_mode`. In the other modes they do not
    // depend on the signal's visibility.
    if (signal_mode_ == QGraphSignalMode::separate) {
        signal->y_axis()->set_visible(active);
        signal->legend()->set_visible(!active);
    }
    recalc_layout();
}

void QGraphWindow::set_signal_color(QGraphSignal* signal, const QColor& color)
{
    signal->set_color(color);
    signal->legend()->set_color(color);
    // Looked up by identifier because `signal->y_axis()` may be the common axis. The signal must
    // belong to this window, or the lookup yields null.
    y_axis_by_id(signal->id())->set_color(color);
    x_axis_->repaint_window();
}

void QGraphWindow::set_color_of_selected_signals()
{
    if (selected_curves().empty())
        return;
    const auto color = user_prompts().pick_color(this, QColor());
    if (!color)
        return;
    // Asks for the selection again instead of keeping pointers to signals across the prompt.
    for (QGraphSignal* signal : selected_curves())
        set_signal_color(signal, *color);
}

void QGraphWindow::set_signal_range(QGraphSignal* signal, double upper, double lower)
{
    signal->set_min_max(lower, upper);
    y_axis_by_id(signal->id())->set_range(upper, lower);
    // Only ever widens: a common range of 10 to -10 and a signal range of 25 to 0 give 25 to -10.
    // `update_common_range` can also shrink it.
    common_y_axis_->set_range(std::max(common_y_axis_->upper(), upper), std::min(common_y_axis_->lower(), lower));
}

void QGraphWindow::update_common_range()
{
    std::optional<QGraphRange> range;
    for (const QGraphSignal* signal : curves())
        include(range, signal->user_upper(), signal->user_lower());
    // Without signals, or with limits equal to a default-constructed range, the axis gets the
    // default range.
    if (!range || *range == QGraphRange{})
        range = default_range;
    common_y_axis_->set_range(range->upper, range->lower);
}

void QGraphWindow::set_draw_mode_of_selected(QGraphDrawMode mode)
{
    for (QGraphSignal* signal : affected_curves())
        signal->set_draw_mode(mode);
}

QGraphDrawMode QGraphWindow::common_draw_mode() const
{
    const auto affected = affected_curves();
    // If no two neighbours differ, all modes are equal. The result `none` can thus mean no
    // signals, different modes or a shared `none`.
    const bool differ =
        std::ranges::adjacent_find(affected, std::not_equal_to(), &QGraphSignal::draw_mode) != affected.end();
    return affected.empty() || differ ? QGraphDrawMode::none : affected.front()->draw_mode();
}

void QGraphWindow::fit()
{
    const auto affected = affected_curves();
    // Returns before the macro is opened, so that no empty step lands on the undo stack.
    if (affected.empty() && !common_y_axis_->is_visible())
        return;

    undo_stack_->beginMacro(tr("Fit"));
    std::optional<QGraphRange> overall;
    for (QGraphSignal* signal : affected) {
        // Must precede the reading of `maximum()` and `minimum()`. Own axes zoom to their signal
        // alone, the common axis to the union of all.
        signal->compute_min_max();
        include(overall, signal->maximum(), signal->minimum());
        if (signal->y_axis() != common_y_axis())
            signal->y_axis()->zoom_to(signal->maximum(), signal->minimum(), tr("Fit Y"));
    }
    if (common_y_axis_->is_visible()) {
        const QGraphRange range = overall.value_or(QGraphRange{});
        common_y_axis_->zoom_to(range.upper, range.lower, tr("Fit Common Y"));
    }
    undo_stack_->endMacro();
}

void QGraphWindow::show_properties_dialog(int id)
{
    if (QGraphSignal* signal = signal_by_id(id))
        show_properties_dialog(signal);
}

void QGraphWindow::show_properties_dialog(QGraphSignal* signal)
{
    // The signal, or the whole window, may be deleted while the dialog is open.
    const QPointer still_there(signal);
    const QPointer dialog(new QGraphDialogSignalProperties(this, "signal_properties_dialog"));
    dialog->set_user_limits(signal->has_user_limits());
    dialog->set_color(signal->color());
    dialog->set_limits(signal->user_upper(), signal->user_lower());

    // The guard is tested after the dialog has closed, when it tells whether the signal outlived
    // it.
    if (run_dialog(*dialog) && still_there) {
        set_signal_color(signal, dialog->color());
        signal->set_user_limits(dialog->user_limits());
        if (dialog->user_limits()) {
            signal->set_user_range(dialog->upper(), dialog->lower());
            set_signal_range(signal, dialog->upper(), dialog->lower());
        }
        // `set_signal_range` can only widen the common axis; recomputing it from all signals lets
        // it shrink again.
        update_common_range();
    }
    // If the dialog has already been deleted, the guarded pointer is null and this does nothing.
    delete dialog;
}
