#pragma once

#include <cstdint>
#include <span>

/// Reads what kind of picture an HEVC access unit holds from the type of its first slice's NAL unit, as a file stores
/// it: with the length of each unit before it (MP4 and Matroska) or with start codes between them (transport streams).
/// Only the two bytes of each unit's header are read, whose type lies in bits 1 to 6 of the first.
class ZelHevcUnits {
public:
    enum class Picture {
        none,          ///< no slice, or not readable
        random_access, ///< an IDR or BLA picture, or another that a decoder may begin at: nothing before it is needed
        clean_random_access, ///< a CRA picture: one to begin at, though pictures after it may refer to those before
        skipped_leading,     ///< a RASL picture: shown before the random-access picture before it, and referring to
                             ///< pictures before that one
        decodable_leading,   ///< a RADL picture: shown before it too, but referring to none before it
        trailing,            ///< shown after it
    };

    /// For a stream with that decoder configuration: an hvcC record means length-prefixed units.
    explicit ZelHevcUnits(std::span<const uint8_t> configuration);

    Picture picture(std::span<const uint8_t> access_unit) const;

private:
    int length_size_ = 0; ///< bytes of each unit's length; 0 for start codes
};
