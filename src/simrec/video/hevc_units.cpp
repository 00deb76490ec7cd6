#include "simrec/video/hevc_units.h"

#include "simrec/video/nal_units.h"

namespace {

// Unit types: slices are 0 to 31, of which 16 to 23 are random-access pictures.
constexpr int first_random_access = 16;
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
        picture = type >= first_random_access && type <= last_random_access ? Picture::random_access : Picture::other;
    });
    return read ? picture : Picture::none;
}
