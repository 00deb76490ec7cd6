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
/// rows is taken to end with a slice as long as the longest before it. False where the bytes hold no picture header.
bool mpeg_picture_lacks_rows(std::span<const uint8_t> bytes, int height);

/// The coding type of the first MPEG-1 or MPEG-2 picture that the bytes hold: 1 for I, 2 for P, 3 for B and 4 for D
/// pictures; 0 where they hold no picture header.
int mpeg_picture_type(std::span<const uint8_t> bytes);
