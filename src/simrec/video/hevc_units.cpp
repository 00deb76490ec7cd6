#include "simrec/video/hevc_units.h"

#include "simrec/video/nal_units.h"

namespace {

// Unit types: slices are 0 to 31, of which 0 to 5 are trailing pictures, 6 and 7 RADL ones, 8 and 9 RASL ones, 16 to
// 23 random-access ones and 21 a CRA one.
constexpr int first_decodable_leading = 6;
constexpr int last_decodable_leading = 7;
constexpr int first_skipped_leading = 8;
constexpr int last_skipped_leading = 9;
constexpr int first_random_access = 16;
constexpr int clean_random_access = 21;
constexpr int last_random_access = 23;
constexpr int first_non_slice = 32;

constexpr uint8_t forbidden_bit = 0x80;

} // namespace

// The hvcC record: version 1, then 20 bytes of profile, level and format, then six reserved bits and the length size
// less one.
ZelHevcUnits::ZelHevcUnits(std::span<const uint8_t> configuration)
{
    if (configuration.size() >= 23 && configuration[0] == 1)
        length_size_ = (configuration[21] & 0x03) + 1;
}

ZelHevcUnits::Picture ZelHevcUnits::picture(std::span<const uint8_t> access_unit) const
{
    Picture picture = Picture::none;
    const bool read = zel_each_nal_unit(access_unit, length_size_, [&](std::span<const uint8_t> unit) {
        if (picture != Picture::none || unit.size() < 2 || (unit[0] & forbidden_bit))
            return;
        const int type = (unit[0] >> 1) & 0x3f;
        if (type >= first_non_slice)
            return;
        if (type == clean_random_access)
            picture = Picture::clean_random_access;
        else if (type >= first_random_access && type <= last_random_access)
            picture = Picture::random_access;
        else if (type >= first_skipped_leading && type <= last_skipped_leading)
            picture = Picture::skipped_leading;
        else if (type >= first_decodable_leading && type <= last_decodable_leading)
            picture = Picture::decodable_leading;
        else
            picture = Picture::trailing;
    });
    return read ? picture : Picture::none;
}
