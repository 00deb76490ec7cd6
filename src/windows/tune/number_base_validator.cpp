/*
 * Judges a text first as an integer in one of three notations and then, on request, as a real
 * number that may still be unfinished. `split_integer` finds the base from the suffix, and both
 * `validate` and `read_real` start from its result.
 */
#include "windows/tune/number_base_validator.h"

#include "base/number_text.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

struct IntegerText {
    QString digits; ///< with the sign
    int base;
};

std::optional<IntegerText> split_integer(const QString& text)
{
    // The suffix keeps the forms apart: "1Bh" is 27, while "1b" is a binary 1. The digits may be
    // missing, so that an empty field or a lone "-" can stand while the user types.
    static const std::pair<QRegularExpression, int> forms[] = {
        {QRegularExpression(R"(\A([0-9a-fA-F]*)[hH]\z)"), 16},
        {QRegularExpression(R"(\A([01]*)[bB]\z)"), 2},
        {QRegularExpression(R"(\A(-?[0-9]*)\z)"), 10},
    };
    for (const auto& [pattern, base] : forms) {
        if (const auto match = pattern.match(text); match.hasMatch())
            return IntegerText{match.captured(1), base};
    }
    return std::nullopt;
}

/// Signed or unsigned. A longer number would be written without its upper bits.
bool fits_32_bits(const IntegerText& text)
{
    if (text.digits.isEmpty() || text.digits == "-")
        return true;
    // 64 bits hold both ranges at once, from -2147483648 to 4294967295.
    const auto number = parse_number<int64_t>(text.digits.toStdString(), text.base);
    return number && *number >= std::numeric_limits<int32_t>::min() && *number <= std::numeric_limits<uint32_t>::max();
}

} // namespace

QValidator::State ZelNumberBaseValidator::validate(QString& text, int& /*position*/) const
{
    if (const auto integer = split_integer(text); integer && fits_32_bits(*integer))
        return Acceptable;

    static const QRegularExpression start_of_real(R"(\A-?[0-9]*\.?[0-9]*([eE][-+]?[0-9]*)?\z)");
    if (!real_allowed_ || !start_of_real.match(text).hasMatch())
        return Invalid;
    // "2.5e" may be on its way to "2.5e3", so a text without a value yet is not refused.
    return read_real(text) ? Acceptable : Intermediate;
}

std::optional<double> ZelNumberBaseValidator::read_real(const QString& text)
{
    if (const auto integer = split_integer(text); integer && integer->base != 10)
        return parse_number<uint32_t>(integer->digits.toStdString(), integer->base);
    const auto number = parse_number<double>(text.toStdString());
    return number && std::isfinite(*number) ? number : std::nullopt;
}
