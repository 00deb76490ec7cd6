#include "base/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int longest_fixed_double = 311; // sign, 309 digits and the point

void skip_any_of(std::string_view& text, std::string_view characters)
{
    text.remove_prefix(std::min(text.find_first_not_of(characters), text.size()));
}

/// Drops what the C conversions accept in front of a number and `from_chars` does not.
std::string_view number_start(std::string_view text)
{
    skip_any_of(text, " \t\n\v\f\r");
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    return text;
}

/// Takes the base's prefix or suffix off the digits.
int take_base(std::string_view& digits)
{
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        return 16;
    }
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return 10;
    const char suffix = digits.back();
    const int base = suffix == 'h' || suffix == 'H' ? 16 : suffix == 'b' || suffix == 'B' ? 2 : 10;
    if (base != 10)
        digits.remove_suffix(1);
    return base;
}

template <class Character, class Text>
void append_hex_digits(Text& text, uint64_t value, int digits, LetterCase letters)
{
    constexpr int bits_per_digit = 4;
    const std::string_view alphabet = letters == LetterCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (int shift = bits_per_digit * (digits - 1); shift >= 0; shift -= bits_per_digit) {
        const uint64_t digit = shift < std::numeric_limits<uint64_t>::digits ? value >> shift & 0xf : 0;
        text += Character(alphabet[digit]);
    }
}

std::string double_text(double value, std::chars_format format, int precision)
{
    precision = std::max(precision, 0);
    std::string text(std::size_t(precision) + (format == std::chars_format::fixed ? longest_fixed_double : 9), '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
    text.resize(std::size_t(result.ptr - text.data()));
    return text;
}

} // namespace

int32_t leading_int(std::string_view text)
{
    using Limits = std::numeric_limits<int32_t>;
    text = number_start(text);
    int32_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range)
        return text.starts_with('-') ? Limits::min() : Limits::max();
    return value;
}

double leading_double(std::string_view text)
{
    text = number_start(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc::result_out_of_range)
        return value;
    const std::string_view number(text.data(), end);
    const bool tiny = number.find("e-") != number.npos || number.find("E-") != number.npos;
    return std::copysign(tiny ? 0.0 : HUGE_VAL, text.starts_with('-') ? -1.0 : 1.0);
}

int32_t text_to_int(std::string_view text, bool* ok)
{
    bool valid = text.data() != nullptr;
    skip_any_of(text, " ");
    const bool negative = text.starts_with('-');
    if (negative) {
        text.remove_prefix(1);
        skip_any_of(text, " ");
    }
    text = text.substr(0, text.find(' '));

    const LeadingDigits digits = leading_digits(text, take_base(text));
    if (ok)
        *ok = valid && digits.length == text.size();
    return int32_t(negative ? 0u - digits.low_bits : digits.low_bits);
}

LeadingDigits leading_digits(std::string_view text, int base)
{
    LeadingDigits digits;
    for (const char c : text) {
        const int value = hex_digit_value(c);
        if (value < 0 || value >= base)
            break;
        digits.low_bits = digits.low_bits * uint32_t(base) + uint32_t(value);
        digits.magnitude = digits.magnitude * base + value;
        ++digits.length;
    }
    return digits;
}

std::string int_to_text(int32_t value, int base, int size)
{
    const bool negative = base == 10 && value < 0;
    const std::string sign = negative ? "-" : "";
    const std::string suffix = base == 16 ? "H" : base == 2 ? "B" : "";
    const QByteArray digits = QByteArray::number(negative ? 0u - uint32_t(value) : uint32_t(value), base);

    int room = size - int(sign.size());
    if (digits.size() > room)
        room -= int(suffix.size());
    return sign + digits.right(std::max(room, 0)).toStdString() + suffix;
}

void append_hex(std::string& text, uint64_t value, int digits, LetterCase letters)
{
    append_hex_digits<char>(text, value, digits, letters);
}

void append_hex(QString& text, uint64_t value, int digits, LetterCase letters)
{
    append_hex_digits<QLatin1Char>(text, value, digits, letters);
}

QString hex_text(uint64_t value, int digits)
{
    QString text;
    append_hex(text, value, digits);
    return text;
}

std::string general_text(double value, int precision)
{
    return double_text(value, std::chars_format::general, precision);
}

std::string fixed_text(double value, int decimals)
{
    return double_text(value, std::chars_format::fixed, decimals);
}

std::string exact_text(double value)
{
    int precision = 6;
    while (precision < std::numeric_limits<double>::max_digits10 &&
           leading_double(general_text(value, precision)) != value)
        ++precision;
    return general_text(value, precision);
}
