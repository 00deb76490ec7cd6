#pragma once

// The script language's int arithmetic, shared by the machine, the reducer and constant expressions: it wraps around
// and is defined for all operands but a zero divisor.

#include <algorithm>
#include <cstdint>

constexpr int32_t script_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t script_subtract(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t script_multiply(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

/// The byte offset of an element. It stops at the limits of an int, which lie outside every array.
constexpr int32_t script_scale_index(int32_t index, int32_t element_size)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{index} * element_size, INT32_MIN, INT32_MAX));
}

/// `b` must not be 0.
constexpr int32_t script_divide(int32_t a, int32_t b)
{
    return b == -1 ? script_subtract(0, a) : a / b;
}

/// `b` must not be 0.
constexpr int32_t script_remainder(int32_t a, int32_t b)
{
    return b == -1 ? 0 : a % b;
}

constexpr int32_t script_shift_left(int32_t a, int32_t count)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) << (count & 31));
}

constexpr int32_t script_shift_right(int32_t a, int32_t count)
{
    return a >> (count & 31);
}

/// 0 also for NaN.
constexpr int32_t script_sign(double value)
{
    return (value > 0.0) - (value < 0.0);
}

/// Truncates and keeps the low 32 bits; NaN and values beyond 64 bits give 0.
constexpr int32_t script_to_int(double value)
{
    constexpr double limit = 0x1p63;
    return value >= -limit && value < limit ? static_cast<int32_t>(static_cast<int64_t>(value)) : 0;
}
