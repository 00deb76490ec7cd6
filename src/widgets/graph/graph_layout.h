#pragma once

class QGraphWindow;

/// Places a graph's legend, axes and curves for its present size and signal mode.
///
///     +--------+---------------------+
///     | y axes | curves              |
///     +--------+---------------------+
///              | x axis              |
///     +--------+---------------------+
///     | legend                       |
///     +------------------------------+
class QGraphLayout {
public:
    explicit QGraphLayout(QGraphWindow& window);

    void apply();

private:
    /// Returns the height that the legend takes.
    int place_legend() const;
    void place_shared_plot() const;
    void place_separate_plots() const;
    void place_x_axis(int left) const;

    QGraphWindow& window_;
    int margin_;
    int x_axis_height_;
    int x_axis_top_ = 0;
};
