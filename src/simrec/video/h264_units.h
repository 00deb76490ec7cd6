#pragma once

#include <cstdint>
#include <optional>
#include <span>

/// Reads the headers of the NAL units in one H.264 access unit, which a file stores either with the length of each
/// unit before it (MP4 and Matroska) or with start codes between them (transport streams, raw files, AVI).
///
/// Each unit begins with a byte of three fields: a forbidden zero bit, `nal_ref_idc` (2 bits; 0 when no other
/// picture refers to this one) and `nal_unit_type` (5 bits). Only that byte is read, and of a picture's first slice the
/// byte after it.
class ZelH264Units {
public:
    /// For a stream with that decoder configuration: an avcC record means length-prefixed units.
    explicit ZelH264Units(std::span<const uint8_t> configuration);

    /// The access unit holds an IDR picture, which is decoded from nothing before it: every frame before is
    /// forgotten as a reference.
    bool starts_afresh(std::span<const uint8_t> access_unit) const;
    /// The access unit holds a coded slice. What comes before its first start code, such as the end of a unit that
    /// began before, is not read.
    bool holds_slice(std::span<const uint8_t> access_unit) const;
    /// The access unit holds a picture that no other one refers to and nothing else that a decoder reads when it
    /// passes over such pictures: no parameter set and no SEI message.
    bool unreferenced(std::span<const uint8_t> access_unit) const;
    /// Whether the access unit's picture is a B picture, which may be shown before pictures decoded ahead of it; none
    /// where its first slice does not begin the picture or its type cannot be read.
    std::optional<bool> bidirectional(std::span<const uint8_t> access_unit) const;

private:
    struct Header {
        int ref_idc = 0;
        int type = 0;
        /// The bytes after the header: up to the end of the unit where lengths frame the units, up to the end of the
        /// access unit where start codes do.
        std::span<const uint8_t> after;
    };
    /// Calls `visit` with each unit's header; false when the access unit is malformed.
    template <typename Visit>
    bool each_header(std::span<const uint8_t> access_unit, Visit visit) const;

    int length_size_ = 0; ///< bytes of each unit's length; 0 for start codes
};
