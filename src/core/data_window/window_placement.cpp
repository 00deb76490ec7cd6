/*
 * Moves a data window between a frame in a workspace and a window of the desktop, and tracks its
 * normal geometry and its maximised or minimised state. Opening, attaching and detaching share
 * `create_frame` and `make_top_level`; other code mostly works on `outer_widget`, whichever of the
 * two that is. The event filter watches window and frame, passes state changes to
 * `window_state_changed`, and hides the frame with its window. A frame destroyed from outside
 * deletes the window, whereas `delete_frame` releases the window first.
 */
#include "core/data_window/window_placement.h"

#include "config/config_group.h"
#include "core/data_window/data_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QWindowStateChangeEvent>

#include <utility>

namespace {

constexpr QPoint attach_position(20, 20);
constexpr QPoint detach_position(50, 50);
constexpr QSize smallest_initial_size(400, 200);
/// No window system makes a larger window.
constexpr int largest_extent = 32767;

bool is_normal(Qt::WindowStates state)
{
    // Other flags do not matter, so a window that merely gains or loses activation is normal
    // before and after.
    return !(state & (Qt::WindowMaximized | Qt::WindowMinimized));
}

bool is_usable(const QRect& geometry)
{
    const QRect limits(QPoint(-largest_extent, -largest_extent), QPoint(largest_extent, largest_extent));
    // The whole rectangle must fit: one at x 32700 with width 200 ends at 32899 and is refused.
    return geometry.isValid() && limits.contains(geometry);
}

QPoint scroll_offset(const QMdiArea* workspace)
{
    // Frames move when their workspace scrolls; this offset turns their position into one that
    // does not depend on scrolling.
    return workspace ? QPoint(workspace->horizontalScrollBar()->value(), workspace->verticalScrollBar()->value())
                     : QPoint();
}

} // namespace

/// Deletes its window while it is still a whole frame itself.
class ZelWindowPlacement::Frame : public QMdiSubWindow {
public:
    explicit Frame(ZelWindowPlacement& placement) : placement_(&placement) {}

    ~Frame() override
    {
        if (!placement_)
            return;
        // Cleared before the window goes, so that a `delete_frame` during its destruction finds no
        // frame and leaves this half-destroyed one alone.
        placement_->frame_ = nullptr;
        delete &placement_->window_;
    }

    void release_window()
    {
        // Without a placement the destructor spares the window, and `setWidget` then takes it out
        // of the frame, which would otherwise destroy it as its child.
        placement_ = nullptr;
        setWidget(nullptr);
    }

private:
    ZelWindowPlacement* placement_;
};

ZelWindowPlacement::ZelWindowPlacement(ZelDataWindow& window) : window_(window)
{
    window.installEventFilter(this);
}

ZelWindowPlacement::~ZelWindowPlacement()
{
    delete_frame();
}

QMdiSubWindow* ZelWindowPlacement::frame() const
{
    return frame_;
}

QWidget& ZelWindowPlacement::outer_widget() const
{
    return frame_ ? static_cast<QWidget&>(*frame_) : window_;
}

void ZelWindowPlacement::create_frame(QMdiArea& workspace, int workspace_id)
{
    detached_ = false;
    workspace_id_ = workspace_id;
    window_.setParent(nullptr);
    auto* frame = new Frame(*this);
    workspace.addSubWindow(frame);
    // Closing must not delete the frame, because its destructor would delete the window too.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->setWidget(&window_);
    frame->setWindowIcon(window_.windowIcon());
    frame->hide();
    frame->installEventFilter(this);
    // While `frame_` is null, `eventFilter` passes no hiding or icon change from window to frame,
    // so those caused by the assembly have no effect.
    frame_ = frame;
}

void ZelWindowPlacement::delete_frame()
{
    // Emptied at once, so that whatever the following calls trigger already finds the window
    // without a frame.
    Frame* frame = std::exchange(frame_, nullptr);
    if (!frame)
        return;
    frame->removeEventFilter(this);
    frame->release_window();
    if (QMdiArea* workspace = frame->mdiArea())
        workspace->removeSubWindow(frame);
    // The click that led here may still be on its way through the frame.
    frame->deleteLater();
}

void ZelWindowPlacement::make_top_level(QWidget* main_window)
{
    delete_frame();
    window_.setParent(main_window, Qt::Window);
    detached_ = true;
    workspace_id_ = ZelDataWindow::no_workspace;
}

void ZelWindowPlacement::open_in(QMdiArea& workspace, int workspace_id)
{
    // A size that was set explicitly wins. Otherwise the hint is raised to the minimum in each
    // direction: 250 by 300 becomes 400 by 300.
    const QSize size =
        window_.testAttribute(Qt::WA_Resized) ? window_.size() : window_.sizeHint().expandedTo(smallest_initial_size);
    create_frame(workspace, workspace_id);
    if (normal_geometry_.isValid())
        set_geometry(normal_geometry_);
    else
        frame_->resize(size.grownBy(frame_->contentsMargins())); // the workspace finds it a place
}

void ZelWindowPlacement::open_detached(QWidget* main_window)
{
    make_top_level(main_window);
    set_geometry(normal_geometry_.isValid() ? normal_geometry_ : QRect(detach_position, window_.sizeHint()));
}

void ZelWindowPlacement::attach(QMdiArea& workspace, int workspace_id)
{
    // Changing the parent hides a widget, so the visibility is read first and put back at the end.
    const bool shown = !window_.isHidden();
    remember_geometry();
    // For a maximised or minimised window `remember_geometry` changes nothing, so this is the last
    // normal size, not the present one.
    const QSize size = normal_geometry_.size();
    window_.setWindowState(Qt::WindowNoState);
    create_frame(workspace, workspace_id);
    // The window keeps its size and the frame adds its margins: 600 by 400 with margins of 4, and
    // 30 at the top, makes a frame of 608 by 434.
    frame_->setGeometry(QRect(attach_position, size.grownBy(frame_->contentsMargins())));
    maximized_ = minimized_ = false;
    window_.setVisible(shown);
}

void ZelWindowPlacement::detach(QWidget* main_window)
{
    const bool shown = !outer_widget().isHidden();
    // Otherwise the size taken below would be that of the maximised or minimised frame.
    if (frame_ && !is_normal(frame_->windowState()))
        frame_->showNormal();
    const QSize size = frame_ ? frame_->size().shrunkBy(frame_->contentsMargins()) : window_.size();
    make_top_level(main_window);
    set_geometry(QRect(detach_position, size));
    maximized_ = minimized_ = false;
    window_.setVisible(shown);
}

void ZelWindowPlacement::activate()
{
    if (outer_widget().isMinimized())
        outer_widget().showNormal();
    window_.show();
    outer_widget().raise();
    if (frame_ && frame_->mdiArea())
        frame_->mdiArea()->setActiveSubWindow(frame_);
    window_.activateWindow();
    window_.setFocus();
}

void ZelWindowPlacement::restore_window_state()
{
    QWidget& outer = outer_widget();
    // `showMaximized` and `showMinimized` would also make a hidden window visible.
    if (outer.isHidden())
        return;
    if (maximized_ && !outer.isMaximized())
        outer.showMaximized();
    else if (minimized_ && !outer.isMinimized())
        outer.showMinimized();
}

void ZelWindowPlacement::resize(const QSize& size)
{
    // A geometry that was read keeps its position and takes the new size. An invalid one stays
    // invalid, so opening still chooses a default place.
    if (normal_geometry_.isValid() && !size.isEmpty())
        normal_geometry_.setSize(size);
    if (frame_)
        frame_->resize(size.grownBy(frame_->contentsMargins()));
    else
        window_.resize(size);
}

QRect ZelWindowPlacement::present_geometry() const
{
    if (!frame_)
        return {window_.pos(), window_.size()};
    // A frame of 608 by 434 with margins of 30 above and 4 below is reported as 608 by 400. At 30,
    // 40 in a workspace scrolled down by 100, its position is 30, 140.
    const int height = frame_->size().shrunkBy(frame_->contentsMargins()).height();
    return {frame_->pos() + scroll_offset(frame_->mdiArea()), QSize(frame_->width(), height)};
}

void ZelWindowPlacement::set_geometry(const QRect& geometry)
{
    if (!frame_) {
        window_.resize(geometry.size());
        window_.move(geometry.topLeft());
        return;
    }
    // Reverses `present_geometry`: the width is already the frame's, so margins are added to the
    // height alone, and the scroll offset comes off the position.
    const QMargins margins = frame_->contentsMargins();
    frame_->resize(geometry.width(), geometry.height() + margins.top() + margins.bottom());
    frame_->move(geometry.topLeft() - scroll_offset(frame_->mdiArea()));
}

void ZelWindowPlacement::remember_geometry()
{
    if (is_normal(outer_widget().windowState()))
        normal_geometry_ = present_geometry();
}

void ZelWindowPlacement::window_state_changed(Qt::WindowStates old_state)
{
    const Qt::WindowStates state = outer_widget().windowState();
    if (is_normal(old_state) && is_normal(state))
        return; // only activated or deactivated

    // A frame has not moved yet; the window manager may have moved a detached window already.
    if (is_normal(old_state)) {
        const QRect before = frame_ ? QRect() : window_.normalGeometry();
        // `pos` includes the window decoration and `normalGeometry` does not. With `geometry` at
        // 108, 130 and `pos` at 100, 100 the difference is 8, 30, so a normal geometry at 208, 230
        // is stored at 200, 200.
        const QPoint decoration = window_.geometry().topLeft() - window_.pos();
        normal_geometry_ = before.isValid() ? before.translated(-decoration) : present_geometry();
    }

    // A workspace maximises its windows together.
    if (frame_ && maximized_ && is_normal(state)) {
        // Frames that are no longer maximised lose their flag here too, or `restore_window_state`
        // would maximise them again.
        for (const ZelDataWindow* other : ZelDataWindow::windows()) {
            if (other->workspace_id() == workspace_id_ && !other->placement().outer_widget().isMaximized())
                other->placement().maximized_ = false;
        }
    }
    // Minimised takes precedence when both flags are set, so at most one of the two members is
    // true afterwards.
    minimized_ = state.testFlag(Qt::WindowMinimized);
    maximized_ = !minimized_ && state.testFlag(Qt::WindowMaximized);
}

bool ZelWindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Both objects are watched, but inside a workspace only the frame's state counts.
    if (event->type() == QEvent::WindowStateChange && watched == &outer_widget()) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (!change->isOverride())
            window_state_changed(change->oldState());
    } else if (frame_ && watched == &window_) {
        // A minimised frame hides its window, and stays.
        if (event->type() == QEvent::HideToParent && !frame_->isMinimized())
            frame_->hide();
        // The frame announces its new icon to the window in turn.
        if (event->type() == QEvent::WindowIconChange &&
            frame_->windowIcon().cacheKey() != window_.windowIcon().cacheKey())
            frame_->setWindowIcon(window_.windowIcon());
    }
    // The filter only observes; each event still reaches its receiver.
    return false;
}

void ZelWindowPlacement::write_state(PnxConfigGroup& group) const
{
    // The `_qt` keys hold the widget's state at this moment, the plain ones the tracked flags that
    // `read_configuration` takes back. They can differ while a stored state has not been restored
    // yet.
    group.write_bool("maximized_qt", outer_widget().isMaximized());
    group.write_bool("minimized_qt", outer_widget().isMinimized());
    group.write_bool("maximized", maximized_);
    group.write_bool("minimized", minimized_);
    group.write_bool("detached", detached_);
    group.write_int("workspace_id", workspace_id_);
}

void ZelWindowPlacement::read_configuration(const PnxConfigGroup& group)
{
    // Merely noted here; `restore_window_state` applies them once the window is shown.
    maximized_ = group.read_bool("maximized");
    minimized_ = group.read_bool("minimized");
    const QRect geometry = group.read_rect("geometry");
    // An unusable rectangle leaves `normal_geometry_` as it was; if that is still invalid, opening
    // uses the default size and place.
    if (is_usable(geometry)) {
        normal_geometry_ = geometry;
        set_geometry(geometry);
    }
}
