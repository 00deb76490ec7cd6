#include "widgets/graph/graph_scale.h"

#include <array>

namespace {

constexpr double tolerance = 1e-9;
constexpr int max_counted_digits = 9;
constexpr int max_label_decimals = 12;

double times_power_of_ten(double value, int exponent)
{
    // Negative powers of ten are inexact, so divide by the positive one.
    return exponent < 0 ? value / std::pow(10.0, -exponent) : value * std::pow(10.0, exponent);
}

int decimal_exponent(double magnitude)
{
    return static_cast<int>(std::floor(std::log10(magnitude) + tolerance));
}

bool is_exact_with(double value, int decimals)
{
    const double scaled = times_power_of_ten(value, decimals);
    return std::abs(scaled - std::round(scaled)) <= tolerance * scaled;
}

/// The characters of a number when it is printed with `decimals` instead of its own.
int characters_with(const QGraphNumberSize& size, int decimals)
{
    const bool gains_point = decimals > 0 && size.decimals == 0;
    return size.characters + decimals - size.decimals + (gains_point ? 1 : 0);
}

} // namespace

QString QGraphLabelFormat::fixed_text(double value) const
{
    return QString::number(value, 'f', decimals);
}

QString QGraphLabelFormat::fitting_text(double value) const
{
    if (value == 0 || !std::isfinite(value))
        return fixed_text(value);

    const int sign = value < 0 ? 1 : 0;
    const int exponent = static_cast<int>(std::log10(std::abs(value)));
    const int digits = exponent < 3 ? std::abs(exponent) + 1 : exponent;
    if (shows_step && digits + sign <= characters)
        return fixed_text(value);

    constexpr int exponent_form_overhead = 7;
    const int precision = characters - exponent_form_overhead - sign;
    return QString::number(value, 'e', precision < 0 ? 1 : precision);
}

double nice_step(double x)
{
    if (!std::isnormal(x))
        return 1;

    const int exponent = decimal_exponent(std::abs(x));
    const double mantissa = times_power_of_ten(std::abs(x), -exponent);
    for (const double candidate : std::array{1.0, 2.0, 2.5, 5.0, 7.5}) {
        if (candidate + tolerance >= mantissa)
            return times_power_of_ten(candidate, exponent);
    }
    return times_power_of_ten(1, exponent + 1);
}

QGraphNumberSize number_size(double value)
{
    QGraphNumberSize size{.characters = value < 0 ? 4 : 3};
    if (value == 0 || !std::isfinite(value))
        return size;

    const int exponent = decimal_exponent(std::abs(value));
    if (exponent >= 0) {
        size.characters += std::min(exponent + 1, max_counted_digits);
    } else {
        size.decimals = std::min(-exponent, max_counted_digits);
        size.characters += size.decimals;
    }
    return size;
}

double step_multiple(double origin, double step, int index)
{
    if (!std::isnormal(step))
        return 0;
    return (std::trunc(origin / step) + index) * step;
}

QGraphLabelFormat label_format(double upper, double lower, double step)
{
    const double first_tick = step_multiple(lower, step, 0);
    const double last_tick = step_multiple(upper, step, 0);
    const auto first = number_size(first_tick);
    const auto last = number_size(last_tick);
    const auto step_size = number_size(step);

    QGraphLabelFormat format{first.characters, std::max({first.decimals, last.decimals, step_size.decimals})};
    if (last.characters > format.characters)
        format.characters = characters_with(last, format.decimals);
    if (step_size.characters > format.characters)
        format.characters = characters_with(step_size, format.decimals);

    while (!is_exact_with(step, format.decimals) && format.decimals < max_label_decimals)
        ++format.decimals;
    format.shows_step = is_exact_with(step, format.decimals);

    // Fine steps far from zero need more room than either the bounds or the step alone.
    format.characters =
        std::max({format.characters, format.fitting_text(first_tick).size(), format.fitting_text(last_tick).size()});
    return format;
}
