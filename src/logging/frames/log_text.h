#pragma once

// Writing and taking apart the lines of the text formats.

#include "base/ascii.h"
#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

inline int radix_of(bool hexadecimal)
{
    return hexadecimal ? 16 : 10;
}

/// Appends blanks until the line has that length.
inline void fill_up_to(std::string& line, std::size_t length)
{
    if (line.size() < length)
        line.resize(length, ' ');
}

/// A line being put together in a buffer that stays from one line to the next, so that a line of the usual length
/// allocates nothing. A field is written through a cursor into room asked for beforehand:
///
///     char* out = line.room(longest_field);
///     out = put_number(out, value, width);
///     line.advance(out);
class TextLine {
public:
    TextLine() : buffer_(initial_capacity) {}

    void clear() { size_ = 0; }
    std::string_view text() const { return {buffer_.data(), size_}; }

    /// Where the next `count` characters go.
    char* room(std::size_t count)
    {
        if (buffer_.size() - size_ < count)
            buffer_.resize(std::max(buffer_.size() * 2, size_ + count));
        return buffer_.data() + size_;
    }
    /// Takes what was written into the room up to `end`.
    void advance(const char* end) { size_ = std::size_t(end - buffer_.data()); }

    void append(std::string_view text) { advance(std::ranges::copy(text, room(text.size())).out); }
    void append(std::size_t count, char c) { advance(std::fill_n(room(count), count, c)); }

private:
    static constexpr std::size_t initial_capacity = 4096;

    std::vector<char> buffer_;
    std::size_t size_ = 0;
};

// Writing fields through a cursor

/// Blanks in a field of a width known when compiling, written at once, for text that may not fill it. Returns the
/// field's start.
template <std::size_t Width>
char* put_blank_field(char* out)
{
    std::memset(out, ' ', Width);
    return out;
}

namespace number_digits {

inline constexpr auto pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t index = 0; index < 100; ++index) {
        pairs[2 * index] = char('0' + index / 10);
        pairs[2 * index + 1] = char('0' + index % 10);
    }
    return pairs;
}();

inline std::size_t count(uint64_t value, int radix)
{
    if (radix == 16)
        return value == 0 ? 1 : std::size_t(std::bit_width(value) + 3) / 4;
    std::size_t digits = 1;
    for (; value >= 100; value /= 100)
        digits += 2;
    return digits + (value >= 10);
}

/// Writes the digits backwards from `end`.
inline void put_before(char* end, uint64_t value, int radix)
{
    if (radix == 16) {
        do {
            *--end = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value > 0);
        return;
    }
    for (; value >= 100; value /= 100) {
        end -= 2;
        std::memcpy(end, &pairs[2 * (value % 100)], 2);
    }
    if (value >= 10)
        std::memcpy(end - 2, &pairs[2 * value], 2);
    else
        end[-1] = char('0' + value);
}

} // namespace number_digits

/// The number right-aligned with `fill`; returns the end of what it wrote in a field that grows when the digits need
/// it. The radix is 10 or 16.
inline char* put_number(char* out, uint64_t value, std::size_t width, char fill = ' ', int radix = 10)
{
    const std::size_t length = number_digits::count(value, radix);
    // The width is mostly a constant, which makes this a few stores.
    std::memset(out, fill, width);
    char* const end = out + std::max(width, length);
    number_digits::put_before(end, value, radix);
    return end;
}

/// Two digits with a leading zero, of a value below 100.
inline char* put_two_digits(char* out, uint32_t value)
{
    std::memcpy(out, &number_digits::pairs[2 * value], 2);
    return out + 2;
}

/// Three digits with leading zeros, of a value below 1000.
inline char* put_three_digits(char* out, uint32_t value)
{
    *out = char('0' + value / 100);
    return put_two_digits(out + 1, value % 100);
}

/// The text of each byte value in a field of `Width` characters: hexadecimal with a leading zero, or right-aligned
/// with blanks.
template <std::size_t Width>
struct ByteTexts {
    enum class Form { hex_zero_filled, hex_blank_filled, decimal_blank_filled };

    explicit constexpr ByteTexts(Form form)
    {
        for (std::size_t value = 0; value < 256; ++value) {
            char* end = &texts[Width * value + Width];
            char* out = end;
            const std::size_t radix = form == Form::decimal_blank_filled ? 10 : 16;
            std::size_t rest = value;
            do {
                *--out = "0123456789abcdef"[rest % radix];
                rest /= radix;
            } while (rest > 0);
            while (out != end - Width)
                *--out = form == Form::hex_zero_filled ? '0' : ' ';
        }
    }

    char* put(char* out, uint8_t value) const { return std::copy_n(&texts[Width * value], Width, out); }

    std::array<char, Width * 256> texts{};
};

/// The local date and time in a `QDateTime` pattern, with English names.
std::string current_date_text(const QString& pattern);

inline bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != text.npos;
}

/// Takes a line apart from left to right. Blanks and tabs separate its words.
class LogLineScanner {
public:
    explicit LogLineScanner(std::string_view line) : rest_(line) {}

    std::string_view rest() const { return rest_; }
    /// The next character; 0 at the end.
    char peek() const { return rest_.empty() ? '\0' : rest_.front(); }
    bool at_digit() const { return is_digit(peek()); }

    /// Takes up to `count` characters.
    std::string_view take(std::size_t count)
    {
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(taken.size());
        return taken;
    }
    bool accept(std::string_view text) { return rest_.starts_with(text) && !take(text.size()).empty(); }

    /// Answers how many there were.
    std::size_t skip_blanks()
    {
        std::size_t count = 0;
        while (count < rest_.size() && is_blank(rest_[count]))
            ++count;
        return take(count).size();
    }

    /// Empty at the end of the line.
    std::string_view word()
    {
        skip_blanks();
        std::size_t length = 0;
        while (length < rest_.size() && !is_blank(rest_[length]))
            ++length;
        return take(length);
    }

    /// The decimal digits at this place, modulo 2^32; 0 without any.
    uint32_t digits();
    /// The digits behind a decimal point, of which six count.
    uint32_t microseconds();
    /// Reads a word for each byte. False when one is missing or no byte.
    bool bytes(std::span<uint8_t> data, int radix);

private:
    static bool is_blank(char c) { return c == ' ' || c == '\t'; }

    std::string_view rest_;
};
