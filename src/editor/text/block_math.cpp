/*
 * Adds up numbers and fits curves through points that stand as text on lines. For a curve, the
 * points are read, transformed so that the kind becomes a polynomial, fitted by fit_polynomial(),
 * transformed back and printed. Points that do not determine a finite curve give no text instead
 * of a formula with infinities.
 */
#include "editor/text/block_math.h"

#include "base/number_text.h"
#include "config/config.h"
#include "editor/text/characters.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

// Finite, so that a point at x = 0 passes the isfinite test in fitted_curve_text().
constexpr double reciprocal_of_zero = 9.9999e99;

struct Point {
    double x;
    double y;
};

// Cuts the word off the front of text, so that the caller goes on behind it. Blank text gives an
// empty word.
std::string_view next_word(std::string_view& text)
{
    text.remove_prefix(indentation_of(text));
    const std::string_view word = text.substr(0, text.find_first_of(blank_characters));
    text.remove_prefix(word.size());
    return word;
}

bool starts_like_number(std::string_view word)
{
    return word.find_first_of("0123456789+-.") == 0;
}

std::vector<Point> read_points(std::span<const std::string> lines)
{
    std::vector<Point> points;
    for (std::string_view line : lines) {
        const std::string_view x = next_word(line);
        const std::string rest(line.substr(indentation_of(line)));
        const Point point{leading_double(x), leading_double(rest)};
        pnx_debug("s2='%s' x=%lf y=%lf\n", rest.c_str(), point.x, point.y);
        // Headings and lines with a single number are skipped rather than read as points.
        if (starts_like_number(x) && starts_like_number(rest))
            points.push_back(point);
    }
    return points;
}

/// The coefficients, lowest power first, of the least-squares line or parabola.
///
/// It is built from polynomials that are orthogonal over the points. The plain normal equations would lose every
/// digit when x lies far from 0, as years and time stamps do.
std::optional<std::array<double, 3>> fit_polynomial(const std::vector<Point>& points, std::size_t degree)
{
    std::set<double> places;
    for (const Point& point : points)
        places.insert(point.x);
    // A line needs 2 different x values, a parabola 3; with fewer, spread or the mean of v squared
    // would be a zero divisor. An empty list ends here too.
    if (places.size() <= degree)
        return std::nullopt;

    using Real = long double;
    const auto mean = [&](auto term) {
        Real sum = 0;
        for (const Point& point : points)
            sum += term(point);
        return sum / Real(points.size());
    };
    const Real centre = mean([](Point p) { return p.x; });
    const Real level = mean([](Point p) { return p.y; });
    const auto u = [&](Point p) { return p.x - centre; };
    const Real spread = mean([&](Point p) { return u(p) * u(p); });
    const Real slope = mean([&](Point p) { return u(p) * (p.y - level); }) / spread;

    const Real skew = mean([&](Point p) { return u(p) * u(p) * u(p); }) / spread;
    const auto v = [&](Point p) { return u(p) * (u(p) - skew) - spread; };
    Real bend = 0;
    // A line has no use for v, and with x values 0 and 2 it is 0 at both, so the quotient would be
    // 0 / 0.
    if (degree == 2)
        bend = mean([&](Point p) { return v(p) * (p.y - level); }) / mean([&](Point p) { return v(p) * v(p); });

    // y = level + slope * u + bend * v, multiplied out.
    return std::array{double(level - slope * centre + bend * (centre * (centre + skew) - spread)),
                      double(slope - bend * (2 * centre + skew)), double(bend)};
}

std::string coefficient_text(double value)
{
    const std::string text = fixed_text(value);
    // A tiny negative value such as -1e-9 rounds to "-0.000000" and loses its sign.
    return text == "-0.000000" ? text.substr(1) : text;
}

} // namespace

std::string sum_text(std::span<const std::string> lines, bool german)
{
    double sum = 0;
    for (std::string line : lines) {
        if (german) {
            // The grouping dots must go before the comma becomes a dot: "1.234,5" turns into
            // "1234.5".
            std::erase(line, '.');
            std::ranges::replace(line, ',', '.');
        }
        sum += leading_double(line);
    }
    return fixed_text(sum);
}

std::optional<std::string> fitted_curve_text(std::span<const std::string> lines, CurveKind kind)
{
    std::vector<Point> points = read_points(lines);
    for (Point& point : points) {
        if (kind == CurveKind::reciprocal)
            point.x = point.x == 0 ? reciprocal_of_zero : 1 / point.x;
        else if (kind == CurveKind::exponential)
            point.y = std::log(point.y);
        // The logarithm of 0 or of a negative y is not finite, so one such point rejects the whole
        // curve.
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            return std::nullopt;
    }

    auto coefficients = fit_polynomial(points, kind == CurveKind::quadratic ? 2 : 1);
    // The line was fitted to ln y = ln a + b * x, so only the constant is turned back. exp() can
    // overflow, hence the finiteness test after it.
    if (coefficients && kind == CurveKind::exponential)
        coefficients->front() = std::exp(coefficients->front());
    if (!coefficients || !std::ranges::all_of(*coefficients, [](double value) { return std::isfinite(value); }))
        return std::nullopt;

    // A negative coefficient keeps its sign behind the plus, as in "1.000000 + -2.000000 * x".
    const auto text = [&](int power) { return coefficient_text((*coefficients)[power]); };
    switch (kind) {
    case CurveKind::linear: return "f(x) = " + text(0) + " + " + text(1) + " * x";
    case CurveKind::exponential: return "f(x) = " + text(0) + " * e ^ (" + text(1) + " * x)";
    case CurveKind::reciprocal: return "f(x) = " + text(0) + " + " + text(1) + " * 1/x";
    case CurveKind::quadratic: break;
    }
    return "f(x) = " + text(2) + " * x^2 + " + text(1) + " * x + " + text(0);
}
