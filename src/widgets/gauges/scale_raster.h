#pragma once

#include <optional>
#include <vector>

/// The evenly spaced values at which a gauge puts ticks and labels: origin + k × step.
struct ScaleRaster {
    /// A raster with more values than this in the range is not drawn.
    static constexpr int max_values = 1000;

    double origin = 0.0;
    /// 0 or less means no raster.
    double step = 0.0;

    /// The raster with a step of 1, 2 or 5 × 10^k that divides the range into about `target` steps.
    /// It has no step when the width of the range is not finite.
    static ScaleRaster fitting(double range_min, double range_max, int target);

    /// The values within the range, ascending; nothing when they are too many or cannot be told apart.
    std::optional<std::vector<double>> values(double range_min, double range_max) const;

    /// The number of decimal places of the step, at most 6.
    int decimals() const;
};
