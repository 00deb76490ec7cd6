#pragma once

#include "widgets/graph/graph_axis.h"

#include <QTimer>

/// The time axis below the plot, in seconds.
class QGraphXAxis : public QGraphAxis {
    Q_OBJECT

public:
    /// The flags that let the mouse change the time range.
    static constexpr Flags mouse_flags = scrolls_horizontally | scales_horizontally | has_hover_shape;

    QGraphXAxis(QGraphWindow* window, QUndoStack* stack);

    double time_per_pixel() const { return time_per_pixel_; }
    /// Makes the range `divisions` times `seconds` wide, with a tick for each. With 0 seconds the range stays and the
    /// ticks are chosen freely.
    void set_time_per_division(double seconds, int divisions);

    /// Advances the range by the whole pixels in `seconds` and has the visible signals append their new samples.
    void scroll_time(double seconds);
    /// How far the plot has scrolled since it was last painted as a whole.
    int scrolled_pixels() const { return scrolled_pixels_; }
    /// Repaints the whole window, which ends any drift of scrolled pixels.
    void repaint_window();

    /// The area above the axis, in which the curves and the grid lie.
    QRect plot_area() const;
    double time_at(double x) const;
    /// How many pixels right of the axis's left end a time lies.
    double offset_of(double time) const;

    double tick_value(int index) const override;
    QString tick_label(double value) const override;
    void start_epoch() override;
    /// Collects the pixels for a moment, because every change of the time range refetches all samples.
    void scroll_pixels(int pixels) override;
    void scale_pixels(int pixels) override;
    void size_changed() override;
    int width_hint() const override { return 0; }
    int height_hint() const override;
    void paint(QPainter* painter, const QRect& update_area) override;
    QRect paint_area() const override;

public slots:
    void deferred_scroll();

protected:
    void range_applied() override;

private:
    Ticks choose_ticks(int label_characters) const;
    /// Returns the earliest time from which a curve has grown, at most `time`.
    double fetch_new_samples(bool draw, double time);

    double time_per_division_ = 1;
    double time_per_pixel_ = 0;
    int scrolled_pixels_ = 0;
    int pending_scroll_pixels_ = 0;
    QTimer scroll_timer_;
};
