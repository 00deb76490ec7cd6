#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

/// Calls `visit` with each NAL unit of an H.264 or HEVC access unit: with `length_size` above 0, each unit has its
/// length in that many bytes before it (MP4 and Matroska); otherwise start codes lie between the units (transport
/// streams, raw files). False where a length runs past the end, or where no start code is found.
template <typename Visit>
bool zel_each_nal_unit(std::span<const uint8_t> access_unit, int length_size, Visit visit)
{
    if (length_size > 0) {
        std::size_t at = 0;
        while (at < access_unit.size()) {
            if (access_unit.size() - at < std::size_t(length_size))
                return false;
            std::size_t length = 0;
            for (int i = 0; i < length_size; ++i)
                length = length << 8 | access_unit[at++];
            if (length > access_unit.size() - at)
                return false;
            visit(access_unit.subspan(at, length));
            at += length;
        }
        return true;
    }
    // Start codes are 00 00 01; a unit never holds that sequence itself, and the zeros before a start code belong to
    // none. Most of an access unit is slice data, so the search goes from one byte 1 to the next.
    constexpr std::size_t none = SIZE_MAX;
    std::size_t begin = none;
    const uint8_t* const data = access_unit.data();
    for (std::size_t at = 2; at < access_unit.size(); ++at) {
        const auto* found = static_cast<const uint8_t*>(std::memchr(data + at, 1, access_unit.size() - at));
        if (!found)
            break;
        at = std::size_t(found - data);
        if (data[at - 1] != 0 || data[at - 2] != 0)
            continue;
        if (begin != none) {
            std::size_t end = at - 2;
            while (end > begin && data[end - 1] == 0)
                --end;
            visit(access_unit.subspan(begin, end - begin));
        }
        begin = at + 1;
    }
    if (begin != none && begin < access_unit.size())
        visit(access_unit.subspan(begin));
    return begin != none;
}
