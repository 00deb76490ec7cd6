#pragma once

#include <QObject>
#include <QRect>

class PnxConfigGroup;
class QMdiArea;
class QMdiSubWindow;
class ZelDataWindow;

/// Where a data window is: in a frame inside a workspace, or detached as a window of the desktop.
///
/// Window and frame are shown, hidden and deleted together, whichever of them is told to.
class ZelWindowPlacement : public QObject {
    Q_OBJECT

public:
    explicit ZelWindowPlacement(ZelDataWindow& window);
    ~ZelWindowPlacement() override;

    /// Null while detached.
    QMdiSubWindow* frame() const;
    int workspace_id() const { return workspace_id_; }
    bool is_detached() const { return detached_; }

    /// These place a new window, with the geometry that it has read, if any.
    void open_in(QMdiArea& workspace, int workspace_id);
    void open_detached(QWidget* main_window);
    /// These move a window, which keeps its size and stays shown or hidden.
    void attach(QMdiArea& workspace, int workspace_id);
    void detach(QWidget* main_window);

    /// Gives the window that size, in place of one that it has read; its frame follows.
    void resize(const QSize& size);

    /// Shows the window on top of the others of its workspace and gives it the keyboard.
    void activate();

    /// The state as stored or last seen.
    bool is_maximized() const { return maximized_; }
    bool is_minimized() const { return minimized_; }
    /// Brings a window that is not hidden into that state. Call it when its workspace is selected.
    void restore_window_state();

    /// As stored: inside a workspace the position and the width of the frame, but the height of the window.
    const QRect& normal_geometry() const { return normal_geometry_; }
    /// Takes the present geometry as the normal one, unless the window is maximised or minimised.
    void remember_geometry();

    void write_state(PnxConfigGroup& group) const;
    void read_configuration(const PnxConfigGroup& group);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Frame;

    /// The frame, or the window itself when it has none.
    QWidget& outer_widget() const;
    void create_frame(QMdiArea& workspace, int workspace_id);
    void delete_frame();
    void make_top_level(QWidget* main_window);
    QRect present_geometry() const;
    void set_geometry(const QRect& geometry);
    void window_state_changed(Qt::WindowStates old_state);

    ZelDataWindow& window_;
    Frame* frame_ = nullptr;
    int workspace_id_ = 0;
    bool detached_ = false;
    bool maximized_ = false;
    bool minimized_ = false;
    QRect normal_geometry_;
};
