#pragma once

// The box of a fragment of an MP4 file, which holds the places, sizes and times of the fragment's frames, read for
// whether it holds together before the demuxer is handed it.

#include <cstdint>
#include <span>
#include <vector>

namespace fragment_boxes {

/// What the movie box gives a track's fragments: the track's number, and the size of a frame that neither a fragment's
/// header nor its table of frames gives.
struct Track {
    uint32_t id = 0;
    uint32_t frame_size = 0;
};

/// The tracks that the movie box `movie`, header included, says fragments follow for; none where it says none.
std::vector<Track> tracks(std::span<const uint8_t> movie);

/// Where the frames of a fragment may lie: the data of the box after it, or where that is no data box, the file after
/// the fragment's box.
struct DataSpan {
    int64_t from = 0;
    int64_t to = 0;
};

/// Whether the fragment's box `moof`, header included, which begins at `at` in the file, holds together: the boxes
/// within it, and within each of its track's fragments, fill it exactly; each track's fragment has one header, for a
/// track of `known` where that is not empty, before its tables of frames; each of those boxes is as long as its version
/// and flags make it, and the one of the fragment's start time at least that long; and the frames of every table lie
/// within `data`. The demuxer would give up on the whole file at the first that does not, or read its frames from the
/// data of others.
bool holds_together(std::span<const uint8_t> moof, int64_t at, DataSpan data, const std::vector<Track>& known);

} // namespace fragment_boxes
