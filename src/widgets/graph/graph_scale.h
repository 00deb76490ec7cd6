#pragma once

// The arithmetic of the graph's axes: tick steps, label formats and the way from numbers to pixels.

#include <QString>

#include <algorithm>
#include <cmath>

/// The room that a number takes when it is printed.
struct QGraphNumberSize {
    int characters = 0;
    int decimals = 0;
};

/// How an axis prints its tick values.
struct QGraphLabelFormat {
    int characters = 6;
    int decimals = 3;
    bool shows_step = true; ///< False when the step is too fine for any fixed-point form.

    QString fixed_text(double value) const;
    /// The fixed-point form where it fits, else the exponent form.
    QString fitting_text(double value) const;
};

/// The smallest of 1, 2, 2.5, 5 and 7.5 times a power of ten that is not below the magnitude of `x`; 1 for 0.
double nice_step(double x);

QGraphNumberSize number_size(double value);

/// The `index`th multiple of `step`, counted from `origin` rounded towards zero to such a multiple.
double step_multiple(double origin, double step, int index);

/// A format that has room for every tick between the bounds and shows the step exactly.
QGraphLabelFormat label_format(double upper, double lower, double step);

/// How far floating-point arithmetic may miss a whole pixel.
constexpr double pixel_rounding_error = 1e-6;

/// Limits a pixel position to what painting and rectangle arithmetic can take; NaN goes far out of sight.
inline double bounded_pixels(double position)
{
    constexpr double limit = 1 << 28;
    return std::isnan(position) ? -limit : std::clamp(position, -limit, limit);
}

/// Truncates a pixel position. One that only rounding errors keep below a whole pixel reaches it, so that ticks and
/// samples do not jitter while the range scrolls.
inline int to_pixel(double position)
{
    return static_cast<int>(bounded_pixels(position + std::copysign(pixel_rounding_error, position)));
}
