#pragma once

// Writing and taking apart the lines of the text formats.

#include "base/ascii.h"
#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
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
    std::size_t size() const { return size_; }
    /// Makes room for that many characters at once, so that lines up to that length allocate nothing.
    void reserve(std::size_t capacity) { buffer_.resize(std::max(buffer_.size(), capacity)); }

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
    /// Drops the first `count` characters and moves the rest to the start.
    void remove_prefix(std::size_t count)
    {
        std::memmove(buffer_.data(), buffer_.data() + count, size_ - count);
        size_ -= count;
    }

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

    /// Of a text in the table: a whole number of bytes that one store writes
    static constexpr std::size_t stride = std::bit_ceil(Width);

    explicit constexpr ByteTexts(Form form)
    {
        for (std::size_t value = 0; value < 256; ++value) {
            char* end = &texts[stride * value + Width];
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

    char* put(char* out, uint8_t value) const { return std::copy_n(&texts[stride * value], Width, out); }
    /// Like `put`, where there is room for `stride` characters, of which those behind the field are left for the
    /// next one to overwrite.
    char* put_wide(char* out, uint8_t value) const
    {
        std::memcpy(out, &texts[stride * value], stride);
        return out + Width;
    }

    std::array<char, stride * 256> texts{};
};

/// The local date and time in a `QDateTime` pattern, with English names.
std::string current_date_text(const QString& pattern);

inline bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != text.npos;
}

namespace line_characters {

inline constexpr uint8_t blank = 0xfe;
inline constexpr uint8_t other = 0xff;

/// Of each character: its value as a digit, or one of the codes above.
inline constexpr auto codes = [] {
    std::array<uint8_t, 256> codes{};
    for (std::size_t c = 0; c < codes.size(); ++c) {
        const int value = hex_digit_value(int(c));
        codes[c] = c == ' ' || c == '\t' ? blank : value >= 0 ? uint8_t(value) : other;
    }
    return codes;
}();

inline uint8_t code(char c)
{
    return codes[uint8_t(c)];
}

// Eight characters at a time: of each, the top bit tells whether it is a blank. The runs of blanks that pad a
// field are as long as the field's value is short, which no branch predicts.

inline constexpr uint64_t low_bits = 0x7f7f'7f7f'7f7f'7f7full;
inline constexpr uint64_t top_bits = ~low_bits;

/// The top bit of each byte that is not 0.
inline uint64_t nonzero_bytes(uint64_t bytes)
{
    return (((bytes & low_bits) + low_bits) | bytes) & top_bits;
}

inline uint64_t non_blanks(const char* at)
{
    static_assert(std::endian::native == std::endian::little);
    uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return nonzero_bytes(bytes ^ 0x2020'2020'2020'2020ull) & nonzero_bytes(bytes ^ 0x0909'0909'0909'0909ull);
}

/// Where the first character of that kind is, from `at` up to `end`.
inline const char* skip_blanks(const char* at, const char* end)
{
    for (; end - at >= 8; at += 8) {
        if (const uint64_t found = non_blanks(at))
            return at + std::countr_zero(found) / 8;
    }
    while (at < end && code(*at) == blank)
        ++at;
    return at;
}

inline const char* find_blank(const char* at, const char* end)
{
    for (; end - at >= 8; at += 8) {
        if (const uint64_t found = ~non_blanks(at) & top_bits)
            return at + std::countr_zero(found) / 8;
    }
    while (at < end && code(*at) != blank)
        ++at;
    return at;
}

} // namespace line_characters

namespace byte_fields {

// A data byte in the field that the writers give it, " 1f" or "  5" in hexadecimal, " 255" or "   7" in decimal, is
// read by adding what a table says of each of its characters. What a character cannot be at its place sets a bit above
// a byte, as does a decimal value above 255, so that one test at the end checks all the fields of a line.

inline constexpr uint32_t wrong = 0x1000;
/// Added by a decimal digit in the hundreds and by a blank in the tens: both together, which would cut the field into
/// two words, add up to `wrong`.
inline constexpr uint32_t half_wrong = wrong / 2;
/// What a valid field can add up to, and where its byte is
inline constexpr uint32_t valid_bits = half_wrong | 0xff;

using Table = std::array<uint32_t, 256>;

/// Of each character: `digit_value(value, c)` for a digit of the radix, `if_blank` for a blank or tab, else `wrong`.
constexpr Table table(int radix, uint32_t (*digit_value)(uint32_t), uint32_t if_blank)
{
    Table table{};
    for (std::size_t c = 0; c < table.size(); ++c) {
        const uint8_t code = line_characters::codes[c];
        table[c] = code < radix ? digit_value(code) : code == line_characters::blank ? if_blank : wrong;
    }
    return table;
}

inline constexpr Table blank_only = table(
    10, [](uint32_t) { return wrong; }, 0);
inline constexpr Table hex_high = table(
    16, [](uint32_t value) { return value * 16; }, 0);
inline constexpr Table hex_low = table(
    16, [](uint32_t value) { return value; }, wrong);
inline constexpr Table hundreds = table(
    10, [](uint32_t value) { return value * 100 + half_wrong; }, 0);
inline constexpr Table tens = table(
    10, [](uint32_t value) { return value * 10; }, half_wrong);
inline constexpr Table ones = table(
    10, [](uint32_t value) { return value; }, wrong);

inline uint32_t of(const Table& table, char c)
{
    return table[uint8_t(c)];
}

/// Of a byte's field in the radix 16 or 10
constexpr std::size_t width(int radix)
{
    return radix == 16 ? 3 : 4;
}

/// The fields of all the bytes, from `at`. False when any field is another or the line ends within them; what comes
/// behind them is left to the caller.
inline uint32_t hex_field(const char* at)
{
    return of(blank_only, at[0]) + of(hex_high, at[1]) + of(hex_low, at[2]);
}

inline uint32_t decimal_field(const char* at)
{
    return of(blank_only, at[0]) + of(hundreds, at[1]) + of(tens, at[2]) + of(ones, at[3]);
}

/// What the fields add up to, of which `valid_bits` hold for valid ones only
template <uint32_t (*field)(const char*), std::size_t width>
uint32_t read_fields(const char* at, std::span<uint8_t> data)
{
    // A classic frame's eight bytes in one run without a loop
    constexpr std::size_t classic = 8;
    if (data.size() == classic) {
        return [&]<std::size_t... index>(std::index_sequence<index...>)
        {
            const std::array<uint32_t, classic> values{field(at + width * index)...};
            ((data[index] = uint8_t(values[index])), ...);
            return (values[index] | ...);
        }
        (std::make_index_sequence<classic>());
    }
    uint32_t seen = 0;
    for (uint8_t& byte : data) {
        const uint32_t value = field(at);
        seen |= value;
        byte = uint8_t(value);
        at += width;
    }
    return seen;
}

inline bool read(const char* at, const char* end, std::span<uint8_t> data, int radix)
{
    if (std::size_t(end - at) < width(radix) * data.size())
        return false;
    const uint32_t seen = radix == 16 ? read_fields<hex_field, 3>(at, data) : read_fields<decimal_field, 4>(at, data);
    return (seen & ~valid_bits) == 0;
}

} // namespace byte_fields

/// Takes a line apart from left to right. Blanks and tabs separate its words.
class LogLineScanner {
public:
    explicit LogLineScanner(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}

    std::string_view rest() const { return {at_, std::size_t(end_ - at_)}; }
    /// The next character; 0 at the end.
    char peek() const { return at_ < end_ ? *at_ : '\0'; }
    bool at_digit() const { return at_ < end_ && is_digit(*at_); }

    /// Takes up to `count` characters.
    std::string_view take(std::size_t count)
    {
        const std::string_view taken(at_, std::min(count, std::size_t(end_ - at_)));
        at_ += taken.size();
        return taken;
    }
    bool accept(std::string_view text)
    {
        if (text.empty() || !rest().starts_with(text))
            return false;
        at_ += text.size();
        return true;
    }
    bool accept(char c)
    {
        if (at_ == end_ || *at_ != c)
            return false;
        ++at_;
        return true;
    }

    /// Answers how many there were.
    std::size_t skip_blanks()
    {
        const char* const start = std::exchange(at_, line_characters::skip_blanks(at_, end_));
        return std::size_t(at_ - start);
    }

    /// Empty at the end of the line.
    std::string_view word()
    {
        const char* const start = line_characters::skip_blanks(at_, end_);
        at_ = line_characters::find_blank(start, end_);
        return {start, std::size_t(at_ - start)};
    }

    /// The decimal digits at this place, modulo 2^32; 0 without any.
    uint32_t digits()
    {
        uint32_t value = 0;
        for (; at_digit(); ++at_)
            value = value * 10 + uint32_t(*at_ - '0');
        return value;
    }
    /// The digits behind a decimal point, of which six count.
    uint32_t microseconds()
    {
        static constexpr std::array<uint32_t, 7> scale{1'000'000, 100'000, 10'000, 1'000, 100, 10, 1};
        constexpr std::size_t counted = scale.size() - 1;
        // Tenths of a millisecond, as the writers give them
        constexpr std::size_t tenths = 4;
        if (end_ - at_ > std::ptrdiff_t(tenths) && is_digit(at_[0]) && is_digit(at_[1]) && is_digit(at_[2]) &&
            is_digit(at_[3]) && !is_digit(at_[tenths])) {
            const auto digit = [this](std::size_t index) { return uint32_t(at_[index] - '0'); };
            const uint32_t value = ((digit(0) * 10 + digit(1)) * 10 + digit(2)) * 10 + digit(3);
            at_ += tenths;
            return value * scale[tenths];
        }
        uint32_t value = 0;
        std::size_t count = 0;
        for (; at_digit(); ++at_, ++count) {
            if (count < counted)
                value = value * 10 + uint32_t(*at_ - '0');
        }
        return value * scale[std::min(count, counted)];
    }
    /// Reads a word for each byte. False when one is missing or no byte.
    bool bytes(std::span<uint8_t> data, int radix);

    /// The word as a whole number of 32 bits in the radix 10 or 16, as `parse_number` reads it; nothing for an empty
    /// word, another character or a number that does not fit.
    static std::optional<uint32_t> number(std::string_view word, int radix)
    {
        if (word.empty())
            return std::nullopt;
        uint64_t value = 0;
        for (const char c : word) {
            const unsigned digit = line_characters::code(c);
            value = value * unsigned(radix) + digit;
            if (digit >= unsigned(radix) || value > UINT32_MAX)
                return std::nullopt;
        }
        return uint32_t(value);
    }

private:
    bool words_of_bytes(std::span<uint8_t> data, int radix);

    const char* at_;
    const char* end_;
};
