#pragma once

#include <cstdint>
#include <optional>
#include <span>

/// MPEG-4 part 2 video object planes: each begins with the start code 00 00 01 B6, followed by two bits of its coding
/// type.
enum class Mpeg4PictureType { intra = 0, predicted = 1, bidirectional = 2, sprite = 3 };

/// The coding type of the first video object plane in the data; none where no plane begins there.
inline std::optional<Mpeg4PictureType> mpeg4_picture_type(std::span<const uint8_t> data)
{
    for (std::size_t at = 0; at + 4 < data.size(); ++at) {
        if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1 && data[at + 3] == 0xb6)
            return Mpeg4PictureType(data[at + 4] >> 6);
    }
    return std::nullopt;
}
