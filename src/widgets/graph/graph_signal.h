#pragma once

#include "widgets/graph/graph_modes.h"
#include "widgets/graph/graph_region.h"
#include "widgets/graph/graph_sample_ring.h"

#include <cmath>
#include <optional>

class QGraphLegend;
class QGraphSignal;
class QGraphXAxis;
class QGraphYAxis;

/// The question and the answer of a search for the curve point nearest to a pixel.
struct QGraphNearestPoint {
    QPoint query;
    QGraphSignal* signal = nullptr; ///< Null as long as nothing was found.
    double distance = 0;
    QPoint found = {};
    double x_value = 0;
    double y_value = 0;
};

/// One curve of a graph. It holds one value for each pixel column; a derived class supplies the samples:
///
///     void fetch_samples(bool draw, bool restart) override
///     {
///         const auto fetch = begin_fetch(restart);
///         if (!fetch)
///             return;
///         if (fetch->restart)
///             next_ = 0;
///         while (next_ < history_.size() && take_sample(history_[next_].time, history_[next_].value))
///             ++next_;
///         end_fetch(*fetch, draw);
///     }
class QGraphSignal : public QGraphRegion {
    Q_OBJECT

public:
    /// The value of a column without a sample.
    static constexpr double no_value = 9.99999999999999e307;
    /// How many pixels a sample's marker reaches to each side.
    static constexpr int marker_reach = 2;

    /// False for `no_value`, and for NaN and infinity, which cannot be drawn.
    static bool is_sample(double value) { return value != no_value && std::isfinite(value); }

    QGraphSignal(QGraphWindow* window, const QString& name, const QString& unit);

    /// Brings the columns up to date with the x axis: all of them with `restart`, else by appending the new ones.
    /// With `draw` it also repaints what has changed.
    virtual void fetch_samples(bool draw, bool restart) = 0;
    /// Finds the smallest and the largest sample in the columns; without any, they are the user limits.
    virtual void compute_min_max();
    /// Enters the curve's point nearest to the query, unless the record holds a nearer one.
    virtual void find_nearest(QGraphNearestPoint& nearest);

    const QGraphSampleRing& samples() const { return samples_; }
    /// The last column up to `column` that holds a sample, or -1.
    int last_sample_column(int column) const;
    void clear_samples();
    double last_sample_time() const { return last_sample_time_; }
    /// The newest sample left of the first column, from which the curve enters; `no_value` without one.
    double previous_sample_value() const { return previous_ ? previous_->value : no_value; }
    /// The value of the latest sample up to `time`; 0 without one, and outside the filled columns.
    double value_at_time(double time) const;

    QGraphDrawMode draw_mode() const { return draw_mode_; }
    void set_draw_mode(QGraphDrawMode mode);

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    void set_min_max(double minimum, double maximum);

    /// The range that the signal's y axis starts with.
    double user_upper() const { return user_upper_; }
    double user_lower() const { return user_lower_; }
    void set_user_range(double upper, double lower);
    /// Whether the user has chosen that range.
    bool has_user_limits() const { return has_user_limits_; }
    void set_user_limits(bool chosen) { has_user_limits_ = chosen; }

    /// The axes and the legend line are null until the signal is added to a window.
    QGraphXAxis* x_axis() const { return x_axis_; }
    void set_x_axis(QGraphXAxis* axis) { x_axis_ = axis; }
    /// The axis that the curve is drawn against: its own or the common one.
    QGraphYAxis* y_axis() const { return y_axis_; }
    void set_y_axis(QGraphYAxis* axis) { y_axis_ = axis; }
    QGraphLegend* legend() const { return legend_; }
    void set_legend(QGraphLegend* legend) { legend_ = legend; }

    /// The pixel row in which a value is drawn.
    int y_of(double value) const;

    void double_click_action() override;
    /// A signal's selection lives in its legend line.
    bool is_selected() const override;
    void set_selected(bool selected) override;
    void set_visible(bool visible) override;
    void size_changed() override;
    int width_hint() const override { return 0; }
    int height_hint() const override { return 0; }
    void paint(QPainter* painter, const QRect& update_area) override;

signals:
    void show_properties_dialog(QGraphSignal* signal);

protected:
    struct Fetch {
        bool restart = false;   ///< The columns were emptied: offer the samples from the oldest on.
        bool shifted = false;   ///< The first column has moved.
        int columns_before = 0; ///< The columns that were filled already.
    };

    /// Aligns the columns with the x axis. Returns nothing when the curve is too narrow to take samples.
    std::optional<Fetch> begin_fetch(bool restart);
    /// Offers the next sample in time. The first sample of a column decides its value. Returns false when the sample
    /// lies beyond the right edge: it has to be offered again by a later fetch.
    bool take_sample(double time, double value);
    void end_fetch(const Fetch& fetch, bool draw);

private:
    struct Sample {
        double time = 0;
        double value = 0;
    };

    void drop_columns(int count);
    double pixels_above_bottom(double value) const;

    QGraphSampleRing samples_;
    std::optional<Sample> previous_;
    double first_column_time_ = 0;
    double last_sample_time_ = 0;
    double minimum_ = 0;
    double maximum_ = 0;
    double user_upper_ = 10;
    double user_lower_ = -10;
    bool has_user_limits_ = false;
    QGraphDrawMode draw_mode_ = QGraphDrawMode::continuous_line;
    QGraphXAxis* x_axis_ = nullptr;
    QGraphYAxis* y_axis_ = nullptr;
    QGraphLegend* legend_ = nullptr;
};
