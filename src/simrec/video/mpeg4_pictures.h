#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

/// MPEG-4 part 2 video object planes: each begins with the start code 00 00 01 B6, followed by two bits of its coding
/// type.
enum class Mpeg4PictureType { intra = 0, predicted = 1, bidirectional = 2, sprite = 3 };

/// Where the first video object plane at or after `from` begins, with the byte of its coding type; none where no
/// plane begins there.
inline std::optional<std::size_t> mpeg4_plane(std::span<const uint8_t> data, std::size_t from = 0)
{
    static constexpr std::array<uint8_t, 4> start_code{0x00, 0x00, 0x01, 0xb6};
    if (from >= data.size())
        return std::nullopt;
    // Every packet read is looked through: the C library's search is the fastest at it.
    const void* found = memmem(data.data() + from, data.size() - from, start_code.data(), start_code.size());
    if (!found)
        return std::nullopt;
    const auto at = std::size_t(static_cast<const uint8_t*>(found) - data.data());
    if (at + start_code.size() >= data.size())
        return std::nullopt;
    return at;
}

/// The coding type of the first video object plane in the data; none where no plane begins there.
inline std::optional<Mpeg4PictureType> mpeg4_picture_type(std::span<const uint8_t> data)
{
    const std::optional<std::size_t> at = mpeg4_plane(data);
    return at ? std::optional(Mpeg4PictureType(data[*at + 4] >> 6)) : std::nullopt;
}

/// Whether a second plane follows the first in the data, as where a writer packs each B picture with the anchor
/// picture decoded before it and puts a plane that is not coded in the B picture's own place.
inline bool mpeg4_packed(std::span<const uint8_t> data)
{
    const std::optional<std::size_t> first = mpeg4_plane(data);
    return first && mpeg4_plane(data, *first + 4);
}
