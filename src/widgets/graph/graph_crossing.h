#pragma once

#include "widgets/graph/graph_region.h"
#include "widgets/graph/graph_y_axis.h"

#include <QPointer>

class QGraphCursor;

/// The box in which the two lines of a measurement cursor cross. It reads the time and the value at its centre.
/// A double click makes it snap to the curves while it is dragged, or frees it again.
class QGraphCrossing : public QGraphRegion {
    Q_OBJECT

public:
    static constexpr int extent = 11;

    explicit QGraphCrossing(QGraphWindow* window);

    /// The lines that follow the crossing.
    void set_cursors(QGraphCursor* vertical, QGraphCursor* horizontal);

    double x_value() const { return x_value_; }
    double y_value() const { return y_value_; }
    /// The axis on which the y value was read, if any.
    QGraphYAxis* y_axis() const { return y_axis_; }
    /// Sets the values from which the window's next layout places the crossing.
    void set_values(double x_value, double y_value, QGraphYAxis* y_axis);
    /// Reads the values at the centre anew.
    void read_values();

    void set_geometry(const QRect& geometry) override;
    void double_click_action() override;
    int width_hint() const override { return extent; }
    int height_hint() const override { return extent; }
    void paint(QPainter* painter, const QRect& update_area) override;
    QRect paint_area() const override { return with_rounding_margin(geometry()); }

signals:
    void values_changed();

private:
    QGraphCursor* vertical_ = nullptr;
    QGraphCursor* horizontal_ = nullptr;
    QPointer<QGraphYAxis> y_axis_;
    double x_value_ = 0;
    double y_value_ = 0;
};
