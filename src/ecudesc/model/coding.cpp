/*
 * Reduces a conversion to a straight line, a factor and an offset, and does all its arithmetic
 * with that. One step picks the way to the line by conversion type, and both public methods start
 * from it. They differ where there is no line: one passes the input through unchanged, the other
 * reports failure.
 */
#include "ecudesc/model/coding.h"

#include <cmath>
#include <optional>

namespace {

struct Line {
    double factor = 1;
    double offset = 0;
};

// Takes each scale's lower limit as x and its constant as y. Points (10, 5) and (20, 25) give
// factor 20 / 10 = 2 and offset 5 - 10 * 2 = -15.
std::optional<Line> line_through_points(const PhConversion* table)
{
    if (!table || table->scales.count() != 2)
        return std::nullopt;
    const PhCompuScale& first = *table->scales.first_element();
    const PhCompuScale& second = *table->scales.last_element();
    const double x = first.lower_limit.to_double();
    const double y = first.const_value.to_double();
    const double factor = (second.const_value.to_double() - y) / (second.lower_limit.to_double() - x);
    const double offset = y - x * factor;
    // Two points at one coded value, or at an infinite one, lie on no line that could convert anything.
    if (!std::isfinite(factor) || !std::isfinite(offset))
        return std::nullopt;
    return Line{factor, offset};
}

// Coefficients 2, 10 over 4 give factor 0.5 and offset 2.5. An empty numerator keeps the identity
// as its line.
std::optional<Line> line_of_coefficients(const PhList<PhProperty>& numerator, const PhList<PhProperty>& denominator)
{
    if (numerator.count() > 2 || denominator.count() > 1)
        return std::nullopt;
    Line line;
    if (!numerator.empty()) {
        // A lone coefficient is the constant, so the factor is 0 and every input gives the same
        // value.
        line.factor = numerator.count() == 2 ? numerator.first_element()->to_double() : 0;
        line.offset = numerator.last_element()->to_double();
    }
    const double divisor = ph_double_or(denominator.first_element());
    // A divisor of 0 leaves the line undivided.
    return divisor == 0 ? line : Line{line.factor / divisor, line.offset / divisor};
}

std::optional<Line> line_of(const PhConversion& conversion)
{
    switch (conversion.conversion_type) {
    case PhConversionType::identity: return Line{};
    case PhConversionType::interpolation: return line_through_points(conversion.table);
    case PhConversionType::rational:
    case PhConversionType::linear: return line_of_coefficients(conversion.numerator, conversion.denominator);
    default: return std::nullopt;
    }
}

} // namespace

void PhConversion::to_physical(const PhProperty& input, PhProperty& result) const
{
    result.assign(input);
    // The fallback line has factor 1 and offset 0, so the copy made above stays as it is.
    const Line line = line_of(*this).value_or(Line{});
    if (line.factor != 1 || line.offset != 0)
        result.set_double(result.to_double() * line.factor + line.offset);
}

bool PhConversion::linear_coefficients(double& factor, double& offset) const
{
    const std::optional<Line> line = line_of(*this);
    if (line) {
        factor = line->factor;
        offset = line->offset;
    }
    return line.has_value();
}
