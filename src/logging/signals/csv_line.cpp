/*
 * Builds one CSV line at a time in text_: a begin call replaces the former line with the first
 * column, each add call appends a separator and a column, and finish() appends the line end. The
 * style is fixed at construction. Numbers go through std::to_chars(), which ignores the locale,
 * into a buffer on the stack.
 */
#include "logging/signals/csv_line.h"

#include "logging/signals/output_channel.h"
#include "logging/signals/output_encoding.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace {

constexpr size_t value_width = 8;
constexpr size_t milliseconds_width = 6;
constexpr int maximum_precision = 100;
/// Sign, digits and point of the largest double in fixed notation, with the most decimals.
constexpr size_t longest_number = std::numeric_limits<double>::max_exponent10 + 3 + maximum_precision;

} // namespace

CsvLine::CsvLine(Style style) : style_(std::move(style))
{
    // The digit buffer has 308 + 3 + 100 = 411 characters. Without this cap a larger precision
    // could make a fixed number longer than that.
    style_.precision = std::min(style_.precision, maximum_precision);
}

void CsvLine::begin_with_time(int64_t time_ms, int64_t row_number)
{
    const std::chrono::hh_mm_ss time{std::chrono::milliseconds(time_ms)};
    text_.clear();
    switch (style_.time_format) {
    case CsvTimeFormat::clock:
        append_integer(time.hours().count(), 1, '0');
        text_ += ':';
        append_integer(time.minutes().count(), 2, '0');
        text_ += ':';
        append_integer(time.seconds().count(), 2, '0');
        break;
    case CsvTimeFormat::seconds: append_integer(time_ms / std::milli::den, 1, '0'); break;
    case CsvTimeFormat::row_counter: return append_integer(row_number, value_width, ' ');
    default: return append_integer(time_ms, milliseconds_width, ' ');
    }
    // Just clock and seconds get here, the other formats return above. A time of 3723004 ms
    // becomes 1:02:03.004 or 3723.004.
    text_ += style_.decimal_point;
    append_integer(time.subseconds().count(), 3, '0');
}

void CsvLine::add_text(std::string_view text)
{
    text_ += style_.separator;
    text_ += text;
}

void CsvLine::add_value(const OutputChannel& channel)
{
    text_ += style_.separator;
    // The separator is already written, so a byte block leaves an empty column and the later
    // columns keep their places.
    if (channel.type() == OutputValueType::byte_block)
        return;

    const double value = channel.to_double();
    // With factor 1 and offset 0 there is nothing to scale, so even the physical format falls
    // through to the raw cases and an integer gets no decimals.
    const bool scaled = channel.factor != 1.0 || channel.offset != 0.0;
    if (style_.signal_format == CsvSignalFormat::physical && scaled) {
        append_real(channel.physical(value), std::chars_format::fixed, style_.precision);
    } else if (channel.holds_integers) {
        // Tested before the hexadecimal case, so such a channel is never printed in hexadecimal.
        append_real(value, std::chars_format::fixed, 0);
    } else if (channel.type() == OutputValueType::real) {
        append_real(value, std::chars_format::general, style_.precision);
    } else if (style_.signal_format == CsvSignalFormat::raw_hexadecimal) {
        text_ += "0x";
        append_integer(integer_bits(value), value_width, '0', 16);
    } else {
        append_integer(int64_t(value), value_width, ' ');
    }
}

std::string_view CsvLine::finish()
{
    if (style_.closing_separator)
        text_ += style_.separator;
    text_ += "\r\n";
    return text_;
}

void CsvLine::append_integer(int64_t value, size_t width, char fill, int base)
{
    std::array<char, longest_number> digits;
    const auto length = size_t(std::to_chars(digits.begin(), digits.end(), value, base).ptr - digits.begin());
    // The min() keeps the unsigned subtraction from wrapping: 7 digits in a width of 6 get no fill
    // and are not cut.
    text_.append(width - std::min(width, length), fill);
    text_.append(digits.data(), length);
}

void CsvLine::append_real(double value, std::chars_format format, int precision)
{
    std::array<char, longest_number> digits;
    char* end = std::to_chars(digits.begin(), digits.end(), value, format, precision).ptr;
    std::replace(digits.begin(), end, '.', style_.decimal_point);
    text_.append(digits.begin(), end);
}
