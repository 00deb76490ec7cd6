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
