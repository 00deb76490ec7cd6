#include "logging/frames/log_text.h"

#include <QDateTime>
#include <QLocale>

#include <array>
#include <limits>

void format_fixed_width(std::string& line, uint64_t value, std::size_t width, char fill, int radix)
{
    std::array<char, std::numeric_limits<uint64_t>::digits> digits;
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value, radix).ptr;
    const std::string_view text(digits.data(), end);
    // These fields are so short that single characters are appended fastest.
    for (std::size_t length = text.size(); length < width; ++length)
        line += fill;
    for (const char digit : text)
        line += digit;
}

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

bool LogLineScanner::bytes(std::span<uint8_t> data, int radix)
{
    for (uint8_t& byte : data) {
        const auto value = parse_number<uint8_t>(word(), radix);
        if (!value)
            return false;
        byte = *value;
    }
    return true;
}
