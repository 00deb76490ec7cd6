// The graph's life, modes, regions and events. Its signals are managed in graph_window_signals.cpp.

#include "widgets/graph/graph_window.h"

#include "widgets/graph/graph_context_menu.h"
#include "widgets/graph/graph_cursor_set.h"
#include "widgets/graph/graph_curve_layer.h"
#include "widgets/graph/graph_grid.h"
#include "widgets/graph/graph_layout.h"
#include "widgets/graph/graph_mouse.h"
#include "widgets/graph/graph_rubber.h"
#include "widgets/graph/graph_screenshot.h"
#include "widgets/graph/graph_x_axis.h"
#include "widgets/prompts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QUndoStack>

#include <utility>

namespace {

constexpr int default_font_size = 8;
constexpr std::chrono::milliseconds activity_interval{100};
constexpr double time_step = 0.03;

} // namespace

QGraphWindow::QGraphWindow(QWidget* parent, const char* name)
    : QWidget(parent), undo_stack_(new QUndoStack(this)), undo_action_(undo_stack_->createUndoAction(this)),
      redo_action_(undo_stack_->createRedoAction(this)), mouse_(std::make_unique<QGraphMouse>(*this))
{
    setObjectName(QString::fromUtf8(name));
    undo_stack_->setObjectName(QStringLiteral("qgraph_undo_stack"));

    QFont font(QStringLiteral("Courier New"), default_font_size);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);

    x_axis_ = std::make_unique<QGraphXAxis>(this, undo_stack_);
    x_axis_->set_visible(true);
    connect(x_axis(), &QGraphAxis::limits_changed, this, &QGraphWindow::read_cursor_values);

    common_y_axis_ = std::make_unique<QGraphYAxis>(this, undo_stack_);
    common_y_axis_->set_flags(
        QGraphRegion::becomes_current | QGraphRegion::selectable | QGraphRegion::takes_double_click, false);
    common_y_axis_->set_visible(true);
    connect_axis(common_y_axis());

    rubber_ = std::make_unique<QGraphRubber>(this, undo_stack_);
    regions_ = {x_axis(), common_y_axis(), rubber()};
    create_cursors();
    enforce_zorder();
    recalc_layout();

    connect(this, &QGraphWindow::selection_has_changed, this, &QGraphWindow::update_grid_in_overlapped_mode);
}

QGraphWindow::~QGraphWindow()
{
    // A dying stack reports that it is empty, and its listeners may be half destroyed by now.
    undo_stack_->blockSignals(true);

    // The signals die in an empty graph, because their destructors may call it.
    const auto tracks = std::exchange(tracks_, {});
    for (const Track& track : tracks)
        forget_signal(track.signal.get());
}

void QGraphWindow::create_cursors()
{
    cursors_[0] = std::make_unique<QGraphCursorSet>(this, tr("CURSOR1"), Qt::yellow, 1);
    cursors_[1] = std::make_unique<QGraphCursorSet>(this, tr("CURSOR2"), Qt::red, 2);
    cursors_[0]->legend().set_crossings(crossing(0), crossing(1));
    cursors_[1]->legend().set_crossings(crossing(1), nullptr);

    activity_timer_.setInterval(activity_interval);
    for (const auto& cursor : cursors_) {
        std::ranges::copy(cursor->regions(), std::back_inserter(regions_));
        connect(&activity_timer_, &QTimer::timeout, this, [set = cursor.get()] { set->indicate_activity(); });
    }
}

void QGraphWindow::connect_axis(QGraphYAxis* axis)
{
    connect(axis, &QGraphAxis::layout_change_required, this, &QGraphWindow::recalc_layout);
    connect(axis, &QGraphAxis::limits_changed, this, &QGraphWindow::read_cursor_values);
}

void QGraphWindow::set_signal_mode(QGraphSignalMode mode)
{
    if (mode == signal_mode_ || mode < QGraphSignalMode::overlapped || mode > QGraphSignalMode::common)
        return;

    const bool had_cursors = cursor_mode_;
    set_cursor_mode(false);
    signal_mode_ = mode;
    common_y_axis_->set_visible(mode == QGraphSignalMode::common);
    for (const Track& track : tracks_)
        apply_signal_mode(track);
    recalc_layout();
    set_cursor_mode(had_cursors);
    emit signal_mode_has_changed();
}

void QGraphWindow::set_online(bool online)
{
    online_ = online;
    for (QGraphSignal* signal : curves())
        signal->set_flags(QGraphRegion::starts_rubber_band, !online);
    x_axis_->set_flags(QGraphXAxis::mouse_flags, !online);
    if (online) {
        x_axis_->start_epoch();
        current_time_ = x_axis_->upper();
        rubber_->set_visible(false);
    }
    x_axis_->repaint_window();
}

void QGraphWindow::set_grid(bool on)
{
    if (on == grid_)
        return;
    grid_ = on;
    x_axis_->repaint_window();
    emit grid_mode_has_changed();
}

void QGraphWindow::set_cursor_mode(bool on)
{
    if (on == cursor_mode_)
        return;
    cursor_mode_ = on;

    const auto own_axes = visible_y_axes();
    QGraphYAxis* reference = own_axes.empty() ? nullptr : own_axes.front();
    if (signal_mode_ == QGraphSignalMode::common)
        reference = common_y_axis();
    for (const auto& cursor : cursors_) {
        cursor->reset(reference);
        cursor->set_visible(on);
    }

    if (on)
        activity_timer_.start();
    else
        activity_timer_.stop();
    recalc_layout();
}

void QGraphWindow::set_font_size(int points)
{
    if (points <= 0)
        return;
    QFont resized = font();
    resized.setPointSize(points);
    setFont(resized);
    for (QGraphRegion* region : regions_)
        region->font_metrics_update();
    recalc_layout();
}

void QGraphWindow::scroll_time(double seconds)
{
    x_axis_->scroll_time(seconds);
    read_cursor_values();
}

void QGraphWindow::advance_time()
{
    if (!online_)
        return;
    current_time_ += time_step;
    if (current_time_ > x_axis_->upper())
        scroll_time(current_time_ - x_axis_->upper());
}

void QGraphWindow::scroll_plot(int pixels)
{
    // Cursors and the rubber band stay where they are, so their pixels must not be moved along.
    // On a screen with a fractional scale the distance is no whole number of device pixels.
    if (cursor_mode_ || rubber_->is_visible() || devicePixelRatioF() != std::floor(devicePixelRatioF()))
        update(x_axis_->plot_area());
    else
        scroll(-pixels, 0, x_axis_->plot_area());
}

QGraphYAxis* QGraphWindow::y_axis_at(int y) const
{
    for (QGraphYAxis* axis : visible_y_axes()) {
        if (y >= axis->geometry().top() && y <= axis->geometry().bottom())
            return axis;
    }
    return common_y_axis_->is_visible() ? common_y_axis() : nullptr;
}

QGraphCrossing* QGraphWindow::crossing(int index) const
{
    return &cursors_.at(index)->crossing();
}

std::vector<QGraphLegend*> QGraphWindow::legend_lines() const
{
    std::vector lines{&cursors_[0]->legend(), &cursors_[1]->legend()};
    for (const Track& track : tracks_)
        lines.push_back(track.legend.get());
    return lines;
}

QGraphRegion* QGraphWindow::region_at(const QPoint& point) const
{
    const auto found = std::ranges::find_if(regions_, [&](const QGraphRegion* region) {
        return region->is_visible() && region->is_placed() && region->geometry().contains(point);
    });
    return found == regions_.end() ? nullptr : *found;
}

QGraphRegion* QGraphWindow::current_region() const
{
    return current_region_;
}

void QGraphWindow::set_current_region(QGraphRegion* region)
{
    if (current_region_)
        current_region_->set_current(false);
    current_region_ = region;
    if (region)
        region->set_current(true);
}

void QGraphWindow::select_only(QGraphRegion* region)
{
    // One notification for both steps, so that overlapped axes are laid out once.
    for (QGraphRegion* other : regions_)
        other->set_selected(false);
    toggle_region_selection(region);
}

void QGraphWindow::toggle_region_selection(QGraphRegion* region)
{
    region->set_selected(!region->is_selected());
    emit selection_has_changed();
}

void QGraphWindow::deselect_all_regions()
{
    if (std::ranges::none_of(regions_, &QGraphRegion::is_selected))
        return;
    for (QGraphRegion* region : regions_)
        region->set_selected(false);
    emit selection_has_changed();
}

void QGraphWindow::update_grid_in_overlapped_mode()
{
    if (signal_mode_ != QGraphSignalMode::overlapped)
        return;
    for (const Track& track : tracks_)
        track.axis->set_visible(track.legend->is_selected());
    recalc_layout();
}

void QGraphWindow::enforce_zorder()
{
    std::ranges::stable_sort(regions_, std::greater(), &QGraphRegion::z);
}

void QGraphWindow::recalc_layout()
{
    QGraphLayout(*this).apply();
    recalc_cursor_positions();
    x_axis_->repaint_window();
}

void QGraphWindow::recalc_cursor_positions()
{
    if (!cursor_mode_)
        return;
    for (const auto& cursor : cursors_)
        cursor->place();
}

void QGraphWindow::read_cursor_values()
{
    if (!cursor_mode_)
        return;
    for (const auto& cursor : cursors_)
        cursor->crossing().read_values();
}

void QGraphWindow::show_context_menu(const QPoint& global_position)
{
    // An entry of a derived class may delete the window, and the menu with it.
    const QPointer menu(new QMenu(this));
    extend_context_menu(menu);
    QGraphContextMenu(*this).fill(*menu);
    user_prompts().run_menu(*menu, global_position);
    delete menu;
}

void QGraphWindow::make_screenshot_clipboard()
{
    QGuiApplication::clipboard()->setPixmap(grab());
}

void QGraphWindow::make_screenshot_file()
{
    screenshot_file_name_ = QGraphScreenshot::save(this, grab(), screenshot_file_name_);
}

void QGraphWindow::paintEvent(QPaintEvent* event)
{
    // A scroll step dirties a strip at the right and the axis below; their bounding rectangle is nearly everything.
    QPainter painter(this);
    for (const QRect& area : event->region())
        paint_regions(painter, area);
}

void QGraphWindow::paint_regions(QPainter& painter, const QRect& area)
{
    const auto paint = [&](QGraphRegion* region) {
        const QRect part = region->paint_area() & area;
        if (!region->is_visible() || !region->is_placed() || part.isEmpty())
            return;
        painter.setClipRect(part);
        region->paint(&painter, part);
    };

    painter.setClipRect(area);
    painter.fillRect(area, background_color());
    paint(rubber());
    if (grid_)
        paint_graph_grid(painter, *this, area);
    for (QGraphRegion* region : regions_) {
        if (region != rubber() && !region->has_flag(QGraphRegion::curve_area))
            paint(region);
    }
    painter.setClipRect(area);
    paint_graph_curves(painter, x_axis_->curves(), area);
}

void QGraphWindow::resizeEvent(QResizeEvent* /*event*/)
{
    rubber_->set_visible(false);
    recalc_layout();
}

void QGraphWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouse_->press(*event);
    else
        QWidget::mousePressEvent(event);
}

void QGraphWindow::mouseMoveEvent(QMouseEvent* event)
{
    mouse_->move(*event);
}

void QGraphWindow::mouseReleaseEvent(QMouseEvent* /*event*/)
{
    mouse_->release();
}

void QGraphWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouse_->double_click(*event);
}

void QGraphWindow::wheelEvent(QWheelEvent* event)
{
    event->setAccepted(mouse_->wheel(*event));
}

void QGraphWindow::contextMenuEvent(QContextMenuEvent* event)
{
    show_context_menu(event->globalPos());
    event->accept();
}
