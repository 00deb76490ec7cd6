/*
 * Turns numbers into text short enough for a display and spreads text over its cells.
 * lcd_number_text() tries the wanted decimals first and then ever fewer significant digits,
 * returning nothing if even one digit is too long. lcd_cells() pads or cuts a text to exactly the
 * given number of cells, which must not be negative.
 */
#include "widgets/gauges/lcd_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::optional<QString> if_fitting(const QString& text, int digits)
{
    // A "." counts as a character here even if it will later share a cell as a small point.
    return text.size() <= digits ? std::optional(text) : std::nullopt;
}

QString whole_number(double value)
{
    return QString::number(value, 'f', 0);
}

/// Without decimals the value is cut, not rounded.
QString fixed_text(double value, int decimals)
{
    double whole = std::floor(std::abs(value));
    // Testing the whole part avoids "-0" for a value such as -0.4.
    if (decimals == 0)
        return (value < 0 && whole != 0 ? "-" : "") + whole_number(whole);

    const double one = std::pow(10.0, decimals);
    double fraction = std::floor((std::abs(value) - whole) * one + 0.5);
    // Rounding can carry over: 2.996 with two decimals gives a fraction of 100, which becomes 0
    // and raises the whole part, so the text is "3.00".
    if (fraction >= one) {
        fraction -= one;
        whole += 1;
    }
    return (value < 0 ? "-" : "") + whole_number(whole) + '.' + whole_number(fraction).rightJustified(decimals, '0');
}

/// The display has no "+", so a positive exponent reads "1 e05".
QString general_text(double value, int precision)
{
    return QString::number(value, 'g', std::max(precision, 1)).replace("e+", " e");
}

std::vector<LcdCell> cells_with_small_points(const QString& text, size_t digits)
{
    std::vector<LcdCell> cells;
    for (const QChar character : text) {
        const bool is_point = character == '.';
        // A point joins the cell before it, even when all cells are taken. A leading or repeated
        // point gets a blank cell of its own.
        if (is_point && !cells.empty() && !cells.back().point)
            cells.back().point = true;
        else if (cells.size() < digits)
            cells.push_back({is_point ? QChar(' ') : character, is_point});
        else
            break;
    }
    return cells;
}

} // namespace

std::optional<QString> lcd_number_text(int value, int base, int digits)
{
    // Widening first matters for the lowest int, whose magnitude does not fit an int.
    const QString magnitude = QString::number(std::abs(qint64{value}), base);
    return if_fitting(value < 0 ? '-' + magnitude : magnitude, digits);
}

std::optional<QString> lcd_number_text(double value, int base, int digits, int decimals)
{
    if (base != 10) {
        constexpr double lowest = std::numeric_limits<int>::min();
        // The cast is defined only within int's range; NaN fails both comparisons.
        const bool is_int = value >= lowest && value < -lowest;
        return is_int ? lcd_number_text(static_cast<int>(value), base, digits) : std::nullopt;
    }

    if (decimals >= 0 && std::isfinite(value)) {
        if (auto text = if_fitting(fixed_text(value, decimals), digits))
            return text;
    }
    // With 5 digits and no set decimals, 1234.5678 first gives "1234.6", which is too long, and
    // then "1235".
    for (int precision = decimals >= 0 ? decimals : digits; precision >= 0; --precision) {
        if (auto text = if_fitting(general_text(value, precision), digits))
            return text;
    }
    return std::nullopt;
}

std::vector<LcdCell> lcd_cells(const QString& text, int digits, bool small_points)
{
    std::vector<LcdCell> cells;
    if (small_points) {
        cells = cells_with_small_points(text, digits);
    } else {
        // Too long a text loses its beginning here, but its end with small points.
        for (const QChar character : text.right(digits))
            cells.push_back({character});
    }
    cells.insert(cells.begin(), digits - cells.size(), LcdCell{});
    return cells;
}
