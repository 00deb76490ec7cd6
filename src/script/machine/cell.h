#pragma once

#include <bit>
#include <cstdint>

/// A place on the operand stack: a double, or an int or address in the low half and a size word in the high half.
using Cell = uint64_t;

constexpr Cell make_cell(double value)
{
    return std::bit_cast<Cell>(value);
}

constexpr Cell make_cell(int32_t value)
{
    return static_cast<uint32_t>(value);
}

constexpr Cell make_array_cell(uint32_t address, uint32_t size)
{
    return Cell{size} << 32 | address;
}

/// The cell's double, or its low half as any integer type.
template <typename T>
constexpr T cell_value(Cell cell)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<double>(cell);
    else
        return static_cast<T>(cell);
}

constexpr uint32_t cell_address(Cell cell)
{
    return static_cast<uint32_t>(cell);
}

constexpr uint32_t cell_size(Cell cell)
{
    return static_cast<uint32_t>(cell >> 32);
}
