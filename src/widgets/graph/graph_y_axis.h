#pragma once

#include "widgets/graph/graph_axis.h"

class QGraphLegend;

/// A value axis left of the plot: a signal's own, or the window's common one.
class QGraphYAxis : public QGraphAxis {
    Q_OBJECT

public:
    QGraphYAxis(QGraphWindow* window, QUndoStack* stack);

    double units_per_pixel() const { return units_per_pixel_; }
    /// The pixel row of a value's tick.
    int y_of(double value) const;
    /// The values of the ticks from index `first` to `last` that lie in the range.
    std::vector<double> tick_values(int first, int last) const;

    /// The line that mirrors the axis's selection; the common axis has none.
    void set_legend(QGraphLegend* legend) { legend_ = legend; }
    /// Lets the name run upwards, which saves room where axes stand side by side.
    void set_name_rotated(bool rotated) { name_rotated_ = rotated; }

    double tick_value(int index) const override;
    QString tick_label(double value) const override;
    void scroll_pixels(int pixels) override;
    void scale_pixels(int pixels) override;
    void double_click_action() override;
    void set_selected(bool selected) override;
    void size_changed() override;
    int width_hint() const override;
    int height_hint() const override { return 0; }
    void paint(QPainter* painter, const QRect& update_area) override;

signals:
    void set_signal_active(QGraphSignal* signal, bool active);

protected:
    void range_applied() override;

private:
    QString bracketed_unit() const;
    void paint_name(QPainter* painter) const;
    void paint_rotated_name(QPainter* painter) const;
    void paint_tick(QPainter* painter, double value) const;

    QGraphLegend* legend_ = nullptr;
    double units_per_pixel_ = 0;
    bool name_rotated_ = false;
};
