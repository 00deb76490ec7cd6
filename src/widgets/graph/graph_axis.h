#pragma once

#include "widgets/graph/graph_region.h"
#include "widgets/graph/graph_scale.h"

#include <optional>
#include <vector>

class QGraphSignal;
class QUndoStack;

struct QGraphRange {
    double upper = 0;
    double lower = 0;

    bool operator==(const QGraphRange&) const = default;
};

/// What the time axis and the value axes share: a range with ticks, the signals drawn against it and undoable zooming.
///
/// The range always has a finite, positive width: inverted bounds and infinite widths are ignored, equal bounds are
/// moved apart.
class QGraphAxis : public QGraphRegion {
    Q_OBJECT

public:
    double upper() const { return range_.upper; }
    double lower() const { return range_.lower; }
    double range_width() const { return range_.upper - range_.lower; }
    const QGraphRange& range() const { return range_; }

    /// Applies a range without an undo step.
    void set_range(double upper, double lower);
    /// Applies a range as an undo step, when there is an undo stack.
    void zoom_to(double upper, double lower, const QString& description);
    /// Zoom steps recorded in an earlier epoch no longer change the axis.
    int epoch() const { return epoch_; }
    virtual void start_epoch() { ++epoch_; }

    double tick_step() const { return ticks_.step; }
    int tick_count() const { return ticks_.count; }
    virtual double tick_value(int index) const = 0;
    virtual QString tick_label(double value) const = 0;

    const std::vector<QGraphSignal*>& curves() const { return curves_; }
    void add_signal(QGraphSignal* signal) { curves_.push_back(signal); }
    void remove_signal(QGraphSignal* signal) { std::erase(curves_, signal); }

    void font_metrics_update() override;

signals:
    /// A different range was set.
    void limits_changed();

protected:
    static constexpr int tick_length = 3;
    static constexpr int max_tick_count = 30;

    struct Ticks {
        double step = 1;
        int count = 10;
        QGraphLabelFormat format;
    };

    QGraphAxis(QGraphWindow* window, QUndoStack* stack, Flags flags, Qt::CursorShape hover_shape, QGraphRange range);

    const Ticks& ticks() const { return ticks_; }
    void set_ticks(const Ticks& ticks) { ticks_ = ticks; }
    /// Moves both bounds and leaves everything else as it is.
    void shift_range(double distance);
    /// Brings what is drawn against the axis in line with a range that was just set.
    virtual void range_applied() = 0;

private:
    static std::optional<QGraphRange> usable_range(double upper, double lower);

    QUndoStack* undo_stack_;
    QGraphRange range_;
    Ticks ticks_;
    std::vector<QGraphSignal*> curves_;
    int epoch_ = 0;
};
