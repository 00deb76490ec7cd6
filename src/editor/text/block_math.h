#pragma once

#include <optional>
#include <span>
#include <string>

enum class CurveKind { linear, exponential, reciprocal, quadratic };

/// The sum of the numbers that start the lines, with six decimals. German numbers are written like 1.234,5.
std::string sum_text(std::span<const std::string> lines, bool german);

/// The formula of the least-squares curve through the points "x y" that start the lines, when there is such a curve.
std::optional<std::string> fitted_curve_text(std::span<const std::string> lines, CurveKind kind);
