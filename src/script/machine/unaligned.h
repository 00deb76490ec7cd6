#pragma once

// Values in byte code and script memory are little-endian and lie at any address.

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little);

template <typename T>
T load_unaligned(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

template <typename T>
void store_unaligned(uint8_t* bytes, T value)
{
    std::memcpy(bytes, &value, sizeof value);
}
