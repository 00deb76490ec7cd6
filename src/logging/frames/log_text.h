#pragma once

// Writing and taking apart the lines of the text formats.

#include "base/ascii.h"
#include "base/number_text.h"

#include <span>

inline int radix_of(bool hexadecimal)
{
    return hexadecimal ? 16 : 10;
}

/// Appends the number, right-aligned with `fill` in a field that grows when the digits need it.
void format_fixed_width(std::string& line, uint64_t value, std::size_t width, char fill = ' ', int radix = 10);

/// Appends blanks until the line has that length.
inline void fill_up_to(std::string& line, std::size_t length)
{
    if (line.size() < length)
        line.resize(length, ' ');
}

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
