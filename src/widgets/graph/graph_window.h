#pragma once

#include "widgets/graph/graph_modes.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QGraphCrossing;
class QGraphCursorSet;
class QGraphLegend;
class QGraphMouse;
class QGraphRegion;
class QGraphRubber;
class QGraphSignal;
class QGraphXAxis;
class QGraphYAxis;
class QMenu;
class QUndoStack;
struct QGraphNearestPoint;

/// Shows signals over time, with a time axis, value axes, a legend, two measurement cursors, a rubber band and an undo
/// history of its zoom steps. Online, its owner scrolls it after the newest samples; offline, the user explores them.
class QGraphWindow : public QWidget {
    Q_OBJECT

public:
    explicit QGraphWindow(QWidget* parent = nullptr, const char* name = nullptr);
    ~QGraphWindow() override;

    // Signals

    /// Gives the signal a y axis, a legend line and an identifier, which it returns.
    int add_signal(std::unique_ptr<QGraphSignal> signal, bool auto_color);
    /// Deletes the signal. Its destructor runs last and may call the window again.
    void remove_signal(QGraphSignal* signal);
    /// The signals in the order in which they were added.
    std::vector<QGraphSignal*> curves() const;
    std::vector<QGraphSignal*> selected_curves() const;
    QGraphSignal* signal_by_id(int id) const;
    void set_signal_color(QGraphSignal* signal, const QColor& color);
    /// Sets the signal's own axis and widens the common one to hold the range, without an undo step.
    void set_signal_range(QGraphSignal* signal, double upper, double lower);
    /// Lets the common axis span the user limits of all signals.
    void update_common_range();
    /// Applies to the visible signals that are selected; to all visible ones when none is selected.
    void set_draw_mode_of_selected(QGraphDrawMode mode);
    /// The mode that those same signals share, if they do.
    QGraphDrawMode common_draw_mode() const;

    // Modes

    QGraphSignalMode signal_mode() const { return signal_mode_; }
    void set_signal_mode(QGraphSignalMode mode);
    bool is_online() const { return online_; }
    /// Online, the mouse cannot change the time range, and earlier zoom steps no longer restore it.
    void set_online(bool online);
    bool grid() const { return grid_; }
    bool cursor_mode() const { return cursor_mode_; }
    void set_cursor_mode(bool on);
    int font_size() const { return font().pointSize(); }
    QColor background_color() const { return Qt::black; }

    /// Advances the time range and has the visible signals append their new samples.
    void scroll_time(double seconds);

    // Zoom history

    QUndoStack* undo_stack() const { return undo_stack_; }
    QAction* undo_action() const { return undo_action_; }
    QAction* redo_action() const { return redo_action_; }

    // Regions

    QGraphXAxis* x_axis() const { return x_axis_.get(); }
    QGraphYAxis* common_y_axis() const { return common_y_axis_.get(); }
    /// The own axis of the signal with that identifier.
    QGraphYAxis* y_axis_by_id(int id) const;
    /// The signals' own axes that are shown.
    std::vector<QGraphYAxis*> visible_y_axes() const;
    /// The visible axis that spans a pixel row; else the common axis, if that is visible.
    QGraphYAxis* y_axis_at(int y) const;
    QGraphRubber* rubber() const { return rubber_.get(); }
    /// The crossing of the first (0) or second (1) cursor.
    QGraphCrossing* crossing(int index) const;
    /// The two cursors' lines, then those of the signals.
    std::vector<QGraphLegend*> legend_lines() const;
    QGraphRegion* current_region() const;
    /// The topmost region shown at a point.
    QGraphRegion* region_at(const QPoint& point) const;
    /// Searches the visible signals whose area holds the query point.
    QGraphSignal* find_nearest(QGraphNearestPoint& nearest) const;
    /// Makes the region the only selected one.
    void select_only(QGraphRegion* region);
    /// Moves what is painted above the x axis to the left and repaints the strip that this uncovers.
    void scroll_plot(int pixels);

public slots:
    /// Removes the selected signals; all of them when none is selected.
    void delete_selected_signals();
    void delete_all_signals();
    void set_signal_active(QGraphSignal* signal, bool active);
    void set_color_of_selected_signals();
    void show_properties_dialog(int id);
    void show_properties_dialog(QGraphSignal* signal);

    void set_grid(bool on);
    void set_font_size(int points);
    /// Zooms the y axes to the samples in view, as one undo step. Chooses signals like `set_draw_mode_of_selected`.
    void fit();
    /// Drives an online graph that has no clock of its own by one fixed step.
    void advance_time();

    void set_current_region(QGraphRegion* region);
    void toggle_region_selection(QGraphRegion* region);
    void deselect_all_regions();
    /// With overlapped axes, shows those of the selected signals.
    void update_grid_in_overlapped_mode();
    void enforce_zorder();
    void recalc_layout();
    void recalc_cursor_positions();

    virtual void show_context_menu(const QPoint& global_position);
    void make_screenshot_clipboard();
    void make_screenshot_file();

signals:
    void selection_has_changed();
    void grid_mode_has_changed();
    void signal_mode_has_changed();

protected:
    /// Lets a derived class put entries ahead of the graph's own.
    virtual void extend_context_menu(QMenu* /*menu*/) {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    /// A signal with the regions that come and go with it.
    struct Track {
        std::unique_ptr<QGraphYAxis> axis;
        std::unique_ptr<QGraphLegend> legend;
        std::unique_ptr<QGraphSignal> signal;
    };

    void create_cursors();
    void connect_axis(QGraphYAxis* axis);
    void connect_track(const Track& track);
    void forget_signal(QGraphSignal* signal);
    void apply_signal_mode(const Track& track);
    std::vector<QGraphSignal*> affected_curves() const;
    void read_cursor_values();
    void paint_regions(QPainter& painter, const QRect& area);

    QUndoStack* undo_stack_;
    QAction* undo_action_;
    QAction* redo_action_;
    std::unique_ptr<QGraphXAxis> x_axis_;
    std::unique_ptr<QGraphYAxis> common_y_axis_;
    std::array<std::unique_ptr<QGraphCursorSet>, 2> cursors_;
    std::unique_ptr<QGraphRubber> rubber_;
    std::vector<Track> tracks_;
    std::vector<QGraphRegion*> regions_; ///< All of them, highest z first.
    QPointer<QGraphRegion> current_region_;
    std::unique_ptr<QGraphMouse> mouse_;
    QTimer activity_timer_;

    QGraphSignalMode signal_mode_ = QGraphSignalMode::common;
    bool online_ = false;
    bool grid_ = true;
    bool cursor_mode_ = false;
    int next_id_ = 1;
    double current_time_ = 0;
    QString screenshot_file_name_;
};
