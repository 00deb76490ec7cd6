#pragma once

#include <cstdint>
#include <optional>
#include <span>

extern "C" {
#include <libavutil/rational.h>
}

/// The frame rate that the first sequence header of MPEG-1 or MPEG-2 video in the bytes states, with the rate
/// extension of an MPEG-2 sequence that follows it; none where the bytes hold no header with a rate of the standard.
/// Pictures are shown at that rate, or, where their flags repeat a field or a frame, more slowly: never faster.
std::optional<AVRational> mpeg_sequence_rate(std::span<const uint8_t> bytes);

/// Whether the MPEG-1 or MPEG-2 picture that the bytes begin lacks the slices of its last rows of macroblocks, as where
/// the end of a file cut it, for pictures of that height. A picture cut inside its last row is not told, nor one
/// taller than 2800 lines, whose rows the slice codes count further. An MPEG-1 picture whose slices each span several
/// rows is taken to end with a slice as long as the longest before it, and one of a single slice as whole. False where
/// the bytes hold no picture header.
bool mpeg_picture_lacks_rows(std::span<const uint8_t> bytes, int height);

/// The header of an MPEG-1 or MPEG-2 picture.
struct MpegPictureHeader {
    int temporal_reference = 0; ///< the place among the pictures shown of its group
    int coding_type = 0;        ///< 1 I, 2 P, 3 B, 4 D
    bool group = false;         ///< a group of pictures begins before it in the same bytes
};

/// The header of the first MPEG-1 or MPEG-2 picture that the bytes hold; none where they hold no picture header.
std::optional<MpegPictureHeader> mpeg_picture_header(std::span<const uint8_t> bytes);
