/*
 * Chooses a round step for a range and lists the multiples of it that fall inside. fitting()
 * scales the span to between 10 and 100, picks a step there and scales it back; values() and
 * decimals() then work on any raster, fitted or set by hand.
 */
#include "widgets/gauges/scale_raster.h"

#include <cmath>

namespace {

constexpr int max_decimals = 6;
/// The share of a step that counts as rounding noise.
constexpr double noise = 1e-9;

/// The number of the series 1, 2, 5, 10, ... that divides a span of 10 to 100 into the count closest to the target.
double closest_step(double span, int target)
{
    double best = 1.0;
    double best_distance = 100.0;
    for (double decade = 1.0; best_distance > 0.0; decade *= 10.0) {
        for (const double candidate : {decade, 2 * decade, 5 * decade}) {
            // A span of 20 with target 10 gives 20 divisions for step 1 and 10 for step 2, so 2
            // wins. On a tie the finer step stays.
            const double distance = std::abs(span / candidate - target);
            if (distance < best_distance) {
                best_distance = distance;
                best = candidate;
            }
        }
        if (span < 2 * decade)
            break;
    }
    return best;
}

} // namespace

ScaleRaster ScaleRaster::fitting(double range_min, double range_max, int target)
{
    double span = std::abs(range_max - range_min);
    if (!std::isfinite(span))
        return {};
    if (span == 0.0)
        span = 10.0;

    // A range of 0 to 250 becomes 25 with exponent 1; target 10 picks 2, which scales back to a
    // step of 20.
    int exponent = 0;
    for (; span > 100.0; ++exponent)
        span /= 10.0;
    for (; span < 10.0; --exponent)
        span *= 10.0;

    const double step = closest_step(std::floor(span), target) * std::pow(10.0, exponent);
    const double origin = std::trunc(range_min / step) * step;
    if (!std::isfinite(origin))
        return {};
    return {origin, step};
}

std::optional<std::vector<double>> ScaleRaster::values(double range_min, double range_max) const
{
    std::vector<double> result;
    if (step <= 0.0)
        return result;

    // The noise keeps values at the ends of the range: 0.3 / 0.1 comes out just below 3, and a
    // plain floor would lose the last one.
    const double first = std::ceil((range_min - origin) / step - noise);
    const double count = std::floor((range_max - origin) / step + noise) - first + 1;
    if (!std::isfinite(count) || count > max_values)
        return std::nullopt;

    for (int i = 0; i < count; ++i) {
        double value = origin + (first + i) * step;
        // Keeps the label at zero from reading "-0.0".
        if (std::abs(value) < noise * step)
            value = 0.0;
        // Equal neighbours mean that the step is too small for the precision of a double at this
        // magnitude.
        if (!std::isfinite(value) || (!result.empty() && value == result.back()))
            return std::nullopt;
        result.push_back(value);
    }
    return result;
}

int ScaleRaster::decimals() const
{
    int count = 0;
    // A step of 0.25 becomes 2.5 and then 25, which gives 2 decimals.
    for (double scaled = step; count < max_decimals; scaled *= 10.0) {
        if (std::abs(scaled - std::round(scaled)) <= noise * std::abs(scaled))
            break;
        ++count;
    }
    return count;
}
