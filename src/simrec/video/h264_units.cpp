#include "simrec/video/h264_units.h"

#include <bit>

namespace {

// Unit types: coded slices are 1 to 5, of which 5 belongs to an IDR picture. Of a slice cut into partitions (2 to 4),
// only the first, 2, begins with the slice header.
constexpr int first_slice_type = 1;
constexpr int first_partition_type = 2;
constexpr int idr_slice_type = 5;
constexpr int last_slice_type = 5;
constexpr int sei_type = 6;

constexpr uint8_t forbidden_bit = 0x80;

} // namespace

// The avcC record: version 1, profile, compatibility, level, then six reserved bits and the length size less one.
ZelH264Units::ZelH264Units(std::span<const uint8_t> configuration)
{
    if (configuration.size() >= 5 && configuration[0] == 1)
        length_size_ = (configuration[4] & 0x03) + 1;
}

template <typename Visit>
bool ZelH264Units::each_header(std::span<const uint8_t> access_unit, Visit visit) const
{
    const auto header = [&](std::size_t at, std::size_t length) {
        const uint8_t byte = access_unit[at];
        if (byte & forbidden_bit)
            return false;
        visit(Header{
            .ref_idc = (byte >> 5) & 0x03, .type = byte & 0x1f, .after = access_unit.subspan(at + 1, length - 1)});
        return true;
    };
    bool any = false;
    if (length_size_ > 0) {
        std::size_t at = 0;
        while (at < access_unit.size()) {
            if (access_unit.size() - at < std::size_t(length_size_) + 1)
                return false;
            std::size_t length = 0;
            for (int i = 0; i < length_size_; ++i)
                length = length << 8 | access_unit[at++];
            if (length == 0 || length > access_unit.size() - at || !header(at, length))
                return false;
            at += length;
            any = true;
        }
        return any;
    }
    // Start codes are 00 00 01, after any number of zero bytes; a unit never holds that sequence itself.
    for (std::size_t at = 2; at + 1 < access_unit.size(); ++at) {
        if (access_unit[at] == 1 && access_unit[at - 1] == 0 && access_unit[at - 2] == 0) {
            if (!header(at + 1, access_unit.size() - (at + 1)))
                return false;
            any = true;
            at += 1;
        }
    }
    return any;
}

bool ZelH264Units::starts_afresh(std::span<const uint8_t> access_unit) const
{
    bool idr = false;
    return each_header(access_unit, [&](Header unit) { idr = idr || unit.type == idr_slice_type; }) && idr;
}

bool ZelH264Units::holds_slice(std::span<const uint8_t> access_unit) const
{
    bool slice = false;
    return each_header(access_unit,
                       [&](Header unit) {
                           slice = slice || (unit.type >= first_slice_type && unit.type <= last_slice_type);
                       }) &&
           slice;
}

bool ZelH264Units::unreferenced(std::span<const uint8_t> access_unit) const
{
    bool slice = false;
    bool other = false;
    const bool read = each_header(access_unit, [&](Header unit) {
        slice = slice || (unit.type >= first_slice_type && unit.type <= last_slice_type);
        other = other || unit.ref_idc != 0 || unit.type == sei_type;
    });
    return read && slice && !other;
}

// A slice header begins with first_mb_in_slice and slice_type, both Exp-Golomb codes. The first slice of a picture
// begins at macroblock 0, a single 1 bit, and the slice types (0 to 9) take at most seven bits more: both lie in the
// byte after the unit's header, which no emulation-prevention byte can precede.
std::optional<bool> ZelH264Units::bidirectional(std::span<const uint8_t> access_unit) const
{
    constexpr int slice_b = 1; // of the slice types, modulo 5
    std::optional<uint8_t> first_byte;
    bool seen = false;
    const bool read = each_header(access_unit, [&](Header unit) {
        if (seen || unit.type < first_slice_type || unit.type > last_slice_type)
            return;
        seen = true;
        // Partitions B and C begin with the slice's number, not its header: the first one has been lost.
        const bool has_header = unit.type <= first_partition_type || unit.type == idr_slice_type;
        if (has_header && !unit.after.empty())
            first_byte = unit.after.front();
    });
    if (!read || !first_byte || !(*first_byte & 0x80))
        return std::nullopt;
    const uint8_t code = uint8_t(*first_byte << 1);
    const int zeros = std::countl_zero(code);
    if (zeros > 3)
        return std::nullopt;
    constexpr int last_slice_kind = 9;
    const int value = (code >> (7 - 2 * zeros)) - 1;
    if (value > last_slice_kind)
        return std::nullopt;
    return value % 5 == slice_b;
}
