#pragma once

#include <cstdint>
#include <span>

/// Reads whether an HEVC access unit holds a picture that a decoder may begin at from the type of its first slice's
/// NAL unit, as a file stores it: with the length of each unit before it (MP4 and Matroska) or with start codes between
/// them (transport streams). Only the two bytes of each unit's header are read, whose type lies in bits 1 to 6 of the
/// first.
class ZelHevcUnits {
public:
    enum class Picture {
        none,          ///< no slice, or not readable
        random_access, ///< an IDR, CRA or BLA picture: the pictures shown after it need none decoded before it
        other,
    };

    /// For a stream with that decoder configuration: an hvcC record means length-prefixed units.
    explicit ZelHevcUnits(std::span<const uint8_t> configuration);

    Picture picture(std::span<const uint8_t> access_unit) const;

private:
    int length_size_ = 0; ///< bytes of each unit's length; 0 for start codes
};
