#pragma once

// The numbers of both enumerations are stored in configuration files.

/// How a curve shows its samples.
enum class QGraphDrawMode {
    none = 0, ///< Drawn like a continuous line. Also stands for "the curves have different modes".
    continuous_line = 1,
    connect_samples = 2,
    digital = 3,
    bars = 4,
    dots = 5,
};

/// How the curves of a graph share the plot.
enum class QGraphSignalMode {
    overlapped = 0, ///< One plot; each curve has its own y axis, shown while the curve is selected.
    separate = 1,   ///< One band of the plot for each curve.
    common = 2,     ///< One plot and one y axis.
};
