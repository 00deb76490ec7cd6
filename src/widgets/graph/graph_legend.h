#pragma once

#include "widgets/graph/graph_region.h"

class QGraphCrossing;
class QGraphSignal;
class QGraphYAxis;

/// One line of the legend below the plot. A signal's line shows its range or its values at the cursors; a cursor's
/// line shows the cursor's position.
class QGraphLegend : public QGraphRegion {
    Q_OBJECT

public:
    explicit QGraphLegend(QGraphWindow* window);

    /// Makes this the line of a signal and its own y axis, which mirrors the line's selection.
    void set_signal(QGraphSignal* signal, QGraphYAxis* y_axis);
    /// Null for a cursor's line.
    QGraphSignal* signal() const { return signal_; }
    /// The crossings whose values the line shows; `second` may be null.
    void set_crossings(QGraphCrossing* first, QGraphCrossing* second);
    /// Aligns the value texts of all lines behind the longest caption.
    void set_name_column(int characters) { name_column_ = characters; }

    /// What the line shows behind its caption.
    QString value_text() const;

    void set_selected(bool selected) override;
    void double_click_action() override;
    int width_hint() const override { return 0; }
    int height_hint() const override;
    void paint(QPainter* painter, const QRect& update_area) override;

signals:
    void set_signal_active(QGraphSignal* signal, bool active);

private:
    QString signal_text() const;
    QString cursor_text() const;

    QGraphSignal* signal_ = nullptr;
    QGraphYAxis* y_axis_ = nullptr;
    QGraphCrossing* first_ = nullptr;
    QGraphCrossing* second_ = nullptr;
    int name_column_ = 0;
};
