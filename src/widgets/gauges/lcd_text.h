#pragma once

#include <QString>

#include <optional>
#include <vector>

/// One position of a seven-segment display.
struct LcdCell {
    QChar character = u' ';
    /// The small decimal point behind the character.
    bool point = false;

    bool operator==(const LcdCell&) const = default;
};

/// The text of a number in a display of `digits` cells; nothing when it does not fit.
/// A base other than 10 shows the integer part. Negative `decimals` show as many as fit.
std::optional<QString> lcd_number_text(double value, int base, int digits, int decimals);
std::optional<QString> lcd_number_text(int value, int base, int digits);

/// Spreads a text over `digits` cells, aligned to the right. With small points a "." takes no cell of its own.
std::vector<LcdCell> lcd_cells(const QString& text, int digits, bool small_points);
