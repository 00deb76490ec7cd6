#pragma once

// Integers and floating-point numbers at unaligned addresses, in a stated byte order. The caller checks the bounds.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

template <class Number, std::endian order>
Number load_ordered(const void* source)
{
    std::array<unsigned char, sizeof(Number)> bytes;
    std::memcpy(bytes.data(), source, bytes.size());
    if constexpr (order != std::endian::native)
        std::ranges::reverse(bytes);
    return std::bit_cast<Number>(bytes);
}

template <class Number, std::endian order>
void store_ordered(void* destination, Number value)
{
    auto bytes = std::bit_cast<std::array<unsigned char, sizeof(Number)>>(value);
    if constexpr (order != std::endian::native)
        std::ranges::reverse(bytes);
    std::memcpy(destination, bytes.data(), bytes.size());
}

template <class Number>
Number load_le(const void* source)
{
    return load_ordered<Number, std::endian::little>(source);
}

template <class Number>
Number load_be(const void* source)
{
    return load_ordered<Number, std::endian::big>(source);
}

/// The width is always spelled out, `store_le<uint16_t>(p, n)`, so that it never follows from the argument.
template <class Number>
void store_le(void* destination, std::type_identity_t<Number> value)
{
    store_ordered<Number, std::endian::little>(destination, value);
}

template <class Number>
void store_be(void* destination, std::type_identity_t<Number> value)
{
    store_ordered<Number, std::endian::big>(destination, value);
}

template <class Number>
void append_le(std::string& bytes, std::type_identity_t<Number> value)
{
    bytes.resize(bytes.size() + sizeof(Number));
    store_le<Number>(bytes.data() + bytes.size() - sizeof(Number), value);
}
