#pragma once

// Numbers as text and back. Nothing here depends on the locale.

#include <QString>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The value of a digit in bases up to 16, or -1.
constexpr int hex_digit_value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// The digits at the start of a text, in a base up to 16.
struct LeadingDigits {
    uint32_t low_bits = 0; ///< the value modulo 2^32, as unsigned arithmetic wraps it
    double magnitude = 0;  ///< the whole value, rounded where it grows beyond 53 bits
    std::size_t length = 0;
};
LeadingDigits leading_digits(std::string_view text, int base);

/// The number that makes up the whole text, or nothing. For integers a base may follow.
template <class Number, class... Base>
std::optional<Number> parse_number(std::string_view text, Base... base)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value, base...);
    return error == std::errc() && rest == end ? std::optional(value) : std::nullopt;
}

/// Like `atoi`: the decimal number at the start of the text, limited to 32 bits, or 0.
int32_t leading_int(std::string_view text);

/// Like `atof`: the number at the start of the text, or 0.
double leading_double(std::string_view text);

/// Reads a number as users type it: "-12", "0x1F", "1Fh", "101b". It ends at the first blank. At a character that
/// is no digit `ok` becomes false and the value read so far is returned.
int32_t text_to_int(std::string_view text, bool* ok = nullptr);

/// "-42" in base 10, "ffH" in base 16, "101B" in base 2. Keeps the low-order digits that fit into `size` characters.
std::string int_to_text(int32_t value, int base, int size = 34);

enum class LetterCase { lower, upper };

/// Appends the last `digits` hexadecimal digits, padded with zeros.
void append_hex(std::string& text, uint64_t value, int digits, LetterCase letters = LetterCase::lower);
void append_hex(QString& text, uint64_t value, int digits, LetterCase letters = LetterCase::lower);

/// The last `digits` hexadecimal digits in lower case, padded with zeros.
QString hex_text(uint64_t value, int digits);

/// Like "%.*g".
std::string general_text(double value, int precision = 6);

/// Like "%.*f".
std::string fixed_text(double value, int decimals = 6);

/// Like "%g", with more than six digits when it takes more to read the same value back.
std::string exact_text(double value);
