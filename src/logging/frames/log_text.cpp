#include "logging/frames/log_text.h"

#include <QDateTime>
#include <QLocale>

std::string current_date_text(const QString& pattern)
{
    return QLocale::c().toString(QDateTime::currentDateTime(), pattern).toStdString();
}

namespace {

using line_characters::code;

inline bool ends_word(const char* at, const char* end)
{
    return at == end || code(*at) == line_characters::blank;
}

/// A byte in the field that writers give it: " 5" or " 1f", " 255" or "   7". The choices depend on the values, so
/// they are taken without a branch. False when the field is some other, which the word by word reading then takes.
inline bool fixed_hex_field(const char*& at, const char* end, uint8_t& byte)
{
    constexpr std::size_t width = 3;
    if (std::size_t(end - at) < width || code(at[0]) != line_characters::blank)
        return false;
    const unsigned high = code(at[1]);
    const unsigned low = code(at[2]);
    if (low >= 16 || (high >= 16 && high != line_characters::blank) || !ends_word(at + width, end))
        return false;
    byte = uint8_t(high < 16 ? high * 16 + low : low);
    at += width;
    return true;
}

inline bool fixed_decimal_field(const char*& at, const char* end, uint8_t& byte)
{
    constexpr std::size_t width = 4;
    if (std::size_t(end - at) < width || code(at[0]) != line_characters::blank)
        return false;
    const unsigned hundreds = code(at[1]);
    const unsigned tens = code(at[2]);
    const unsigned ones = code(at[3]);
    const auto digit = [](unsigned c) { return c < 10; };
    const auto blank = [](unsigned c) { return c == line_characters::blank; };
    if (!digit(ones) || !(digit(hundreds) ? digit(tens) : blank(hundreds) && (digit(tens) || blank(tens))) ||
        !ends_word(at + width, end))
        return false;
    const unsigned value = (digit(hundreds) ? hundreds * 100 : 0) + (digit(tens) ? tens * 10 : 0) + ones;
    if (value > UINT8_MAX)
        return false;
    byte = uint8_t(value);
    at += width;
    return true;
}

} // namespace

bool LogLineScanner::bytes(std::span<uint8_t> data, int radix)
{
    // In locals: the bytes written might otherwise be the scanner's own.
    const char* at = at_;
    const char* const end = end_;
    // All at once, into a buffer of its own: a failed reading leaves the data as the one field by field does.
    std::array<uint8_t, UINT8_MAX> fields;
    if (data.size() <= fields.size() && byte_fields::read(at, end, std::span(fields).first(data.size()), radix)) {
        const char* const behind = at + byte_fields::width(radix) * data.size();
        if (ends_word(behind, end)) {
            std::ranges::copy(std::span(fields).first(data.size()), data.begin());
            at_ = behind;
            return true;
        }
    }
    std::size_t count = 0;
    if (radix == 16) {
        while (count < data.size() && fixed_hex_field(at, end, data[count]))
            ++count;
    } else {
        while (count < data.size() && fixed_decimal_field(at, end, data[count]))
            ++count;
    }
    at_ = at;
    return count == data.size() || words_of_bytes(data.subspan(count), radix);
}

bool LogLineScanner::words_of_bytes(std::span<uint8_t> data, int radix)
{
    // As `parse_number` would read each word, in one pass over the line
    constexpr uint8_t blank_code = line_characters::blank;
    const char* place = at_;
    const char* const end = end_;
    const auto code_at = [end](const char* at) {
        return at < end ? line_characters::code(*at) : line_characters::other;
    };
    const auto finish = [&](bool complete) {
        at_ = place;
        return complete;
    };
    for (uint8_t& byte : data) {
        while (code_at(place) == blank_code)
            ++place;
        const auto* const start = place;
        unsigned value = 0;
        for (uint8_t digit; (digit = code_at(place)) < radix && value <= UINT8_MAX; ++place)
            value = value * unsigned(radix) + digit;
        if (place == start || value > UINT8_MAX || (place < end && code_at(place) != blank_code)) {
            // Behind the word that was wrong
            while (place < end && code_at(place) != blank_code)
                ++place;
            return finish(false);
        }
        byte = uint8_t(value);
    }
    return finish(true);
}
