#pragma once

#include "base/numeric.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

/// The 32 bits of a signed or unsigned channel's value.
inline uint32_t integer_bits(double value)
{
    return value < 0 ? static_cast<uint32_t>(saturating_cast<int32_t>(value)) : saturating_cast<uint32_t>(value);
}

inline double to_seconds(int64_t milliseconds)
{
    return double(milliseconds) * 0.001;
}

/// The bytes of a text in a measurement file: Latin-1, or UTF-8 when Latin-1 cannot hold it.
std::string to_8bit(const QString& text);

/// Appends a field of exactly `size` bytes: the text, cut if need be, and at least one zero byte.
void append_text_field(std::string& out, std::string_view text, size_t size);
