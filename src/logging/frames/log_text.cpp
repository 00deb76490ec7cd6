#include "logging/frames/log_text.h"

#include <QDateTime>
#include <QLocale>

std::string current_date_text(const QString& pattern)
{
    return QLocale::c().toString(QDateTime::currentDateTime(), pattern).toStdString();
}

uint32_t LogLineScanner::digits()
{
    uint32_t value = 0;
    for (; at_digit(); rest_.remove_prefix(1))
        value = value * 10 + uint32_t(peek() - '0');
    return value;
}

uint32_t LogLineScanner::microseconds()
{
    uint32_t value = 0;
    for (uint32_t weight = 100'000; at_digit(); weight /= 10, rest_.remove_prefix(1))
        value += weight * uint32_t(peek() - '0');
    return value;
}

namespace {

constexpr uint8_t blank_code = 0xfe;
constexpr uint8_t other_code = 0xff;

/// Of each character: its value as a digit, or one of the codes above.
constexpr auto character_codes = [] {
    std::array<uint8_t, 256> codes{};
    for (std::size_t c = 0; c < codes.size(); ++c) {
        const int value = hex_digit_value(int(c));
        codes[c] = c == ' ' || c == '\t' ? blank_code : value >= 0 ? uint8_t(value) : other_code;
    }
    return codes;
}();

} // namespace

bool LogLineScanner::bytes(std::span<uint8_t> data, int radix)
{
    // As `parse_number` would read each word, in one pass over the line
    const auto* place = reinterpret_cast<const unsigned char*>(rest_.data());
    const auto* const end = place + rest_.size();
    const auto code_at = [end](const unsigned char* at) { return at < end ? character_codes[*at] : other_code; };
    const auto finish = [&](bool complete) {
        rest_.remove_prefix(std::size_t(place - reinterpret_cast<const unsigned char*>(rest_.data())));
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
