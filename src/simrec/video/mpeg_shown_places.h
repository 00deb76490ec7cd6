#pragma once

#include "simrec/video/mpeg_sequence.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>

/// Where each MPEG-1 or MPEG-2 picture sent to the decoder is shown, counted in frames from the first group of
/// pictures since the decoder restarted, by its group and temporal reference: the frames that the decoder gives follow
/// each other in that count, so that a place passed over tells a picture that the stream lost, as where damage merged
/// it with the packet before or took it whole.
class MpegShownPlaces {
public:
    /// From a restart of the decoder on; the rate of the sequence read so far still holds.
    void restart();
    /// Notes the packet that goes into the decoder next, with its decoding stamp and its length in the stream's time
    /// base, which counts the fields that its picture repeats, its bytes and its picture header where it has one.
    void sent(int64_t stamp, int64_t length, std::span<const uint8_t> bytes,
              const std::optional<MpegPictureHeader>& picture);
    /// The place of the frame that the decoder gave as the packet of that decoding stamp went in, or, for `none`, as
    /// it was emptied at the end: a B-frame is that packet's own picture; for `anchor`, the place of the last anchor
    /// picture sent before that packet, which the decoder gives once the next one goes in (a packet without a picture
    /// header gives no frame). None where that is not known, as before the first group since the restart, for a
    /// picture of a damaged type, or in a group whose references do not tell how many frames the groups before it
    /// show.
    std::optional<int64_t> place(int64_t stamp, bool anchor, int64_t none) const;
    /// Takes back the packet noted last, which did not go into the decoder after all.
    void withdraw();
    /// The length of the picture sent last at that place; none where no such picture is kept.
    std::optional<int64_t> length_at(int64_t place) const;
    /// How long the frames from the first place counted since the restart up to `place` last, as where the decoder
    /// could not give the pictures shown first, such as B-frames that refer to an anchor picture lost: by the pictures
    /// sent at those places; none where one of them is not kept or `place` lies before the first.
    std::optional<int64_t> length_before(int64_t place) const;

private:
    /// Far more packets than the decoder holds before it gives the picture of one.
    static constexpr std::size_t kept = 64;
    bool counting_ = false;
    bool sure_ = false;                  ///< the groups since the restart tell where the last one begun begins
    int64_t group_start_ = 0;            ///< the place of the first frame of the last group begun
    MpegGroupLength group_;              ///< that group
    int anchor_reference_ = -1;          ///< of the last I- or P-frame of it sent
    std::optional<int64_t> first_place_; ///< of the first picture sent since the restart whose place is known
    struct Sent {
        int64_t stamp;
        int64_t length;
        int coding_type; ///< 0 where not known
        std::optional<int64_t> place;
    };
    std::deque<Sent> sent_;
};
