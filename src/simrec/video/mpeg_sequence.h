#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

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

/// The time code of a group of pictures header: the time of its first frame shown, in hours, minutes, seconds and
/// frames counted at the sequence's rate rounded to a whole number, the first two of each minute but every tenth left
/// out where `drop` is set, as at 29.97 frames a second.
struct MpegTimeCode {
    bool drop = false;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int pictures = 0;
    /// The frames before it at `per_second` frames a second.
    int64_t frames(int per_second) const;
};

/// The header of an MPEG-1 or MPEG-2 picture.
struct MpegPictureHeader {
    int temporal_reference = 0;            ///< the place among the pictures shown of its group
    int coding_type = 0;                   ///< 1 I, 2 P, 3 B, 4 D
    bool group = false;                    ///< a group of pictures begins before it in the same bytes
    std::optional<MpegTimeCode> time_code; ///< of that group
    int frames_per_second = 0; ///< the rate of a sequence header before it in the same bytes, rounded; 0 for none
};

/// The header of the first MPEG-1 or MPEG-2 picture that the bytes hold; none where they hold no picture header.
std::optional<MpegPictureHeader> mpeg_picture_header(std::span<const uint8_t> bytes);

/// Whether the picture begins a group of pictures: after the group's header, or, in a stream that left the headers
/// out, as an I-picture whose reference does not lie above `anchor_reference`, that of the anchor picture before it in
/// its group (-1 for none), or as the `first` I-picture read.
bool begins_group(const MpegPictureHeader& picture, int anchor_reference, bool first);

/// How many frames after the anchor picture `before`, sent before it, the anchor picture `anchor` is shown, by their
/// temporal references; none where that is not known. A picture that begins a group of pictures is shown after the
/// frames of its group before it, the first of which follows the anchor before. So is an I-picture whose reference
/// does not lie above the one before: its group began there, though the stream left out the group's header.
std::optional<int> frames_after_anchor(const MpegPictureHeader& anchor, const std::optional<MpegPictureHeader>& before);

/// The frames that a group of MPEG-1 or MPEG-2 pictures shows, by the temporal references of the pictures read from
/// it; by the pictures read where those references do not fit the order of the pictures, repeat one or leave out more
/// than one frame, as where damage changed a reference rather than took a picture.
class MpegGroupLength {
public:
    /// A group of a sequence whose rate a header before it stated, rounded; 0 where none did.
    explicit MpegGroupLength(int frames_per_second = 0) : frames_per_second_(frames_per_second) {}
    /// A packet of the group, with its picture header where it has one of a known type, and its length in the
    /// stream's time base (0 where not known).
    void read(const std::optional<MpegPictureHeader>& picture, int64_t length = 0);
    int64_t length() const;
    /// The frames that the group shows before the one that `next` begins. The references cannot tell that the
    /// anchor picture shown last was lost whole, as its group then reads as one a frame shorter: the time codes of
    /// the two groups tell it, in a stream of pictures that each show one frame, as only film whose pictures repeat
    /// fields has time codes that count on faster than its pictures.
    int64_t length_before(const MpegPictureHeader& next) const;
    /// The rate that the group's sequence header stated, rounded; 0 where none did.
    int frames_per_second() const { return frames_per_second_; }
    /// A reference of the group was damaged.
    bool damaged() const { return damaged_; }

private:
    int frames_per_second_ = 0;
    std::optional<MpegTimeCode> time_code_;
    int64_t picture_length_ = 0; ///< of the pictures read; -1 where they differ
    std::bitset<1024> references_;
    bool damaged_ = false;
    int64_t pictures_ = 0;
    int highest_ = -1;
    int anchor_ = -1;           ///< the reference of the last I- or P-frame read
    bool last_b_frame_ = false; ///< the highest reference read is that of a B-frame
};

/// Counts the MPEG-1 or MPEG-2 pictures that a raw stream lost between those sent to the decoder, as where damage
/// merged a picture's packet with the one before, by their temporal references: a group shows as many frames as its
/// highest reference tells, and the B-frames between two anchor pictures follow each other. The parser counts the
/// stamps of the packets, so that every frame after a picture lost would show a frame early. The replay and the scan
/// of key frames both count by it, so that a frame is found where it is shown.
class MpegLostPictures {
public:
    /// From a restart of the decoder on, which begins at a group of pictures; the rate of the sequence read so far
    /// still holds.
    void restart();
    /// Whether the picture begins a group: after its header, or, in a stream that left the headers out, as the first
    /// I-picture counted or one whose reference does not lie above that of the anchor picture before it.
    bool begins_group(const MpegPictureHeader& picture) const;
    /// Notes the packet at `position` in the file, with the decoding stamp `stamp` and its length in the stream's time
    /// base (0 where not known), which counts the fields that its picture repeats, that goes into the decoder next,
    /// with its picture header where it has one.
    void sent(int64_t position, int64_t stamp, int64_t length, const std::optional<MpegPictureHeader>& picture);
    /// Whether the packet at `position`, sent last, counted a B-frame lost before it that the picture sent next may
    /// take back, where it takes the reference of that packet's own picture: damage raised that one rather than took a
    /// picture.
    bool unsettled(int64_t position) const
    {
        return counted_last_ && position >= 0 && !lost_.empty() && lost_.back().position == position;
    }
    /// The pictures lost since the restart before the one whose packet lies at `position`; 0 where it is not known.
    int64_t lost_before(int64_t position) const;
    /// How long those pictures lasted in the stream's time base: each lost from a group as long as the picture shown
    /// two before it, or two after it at the group's start, which keeps the cadence of film that repeats a field in
    /// every other frame; `length` each where the packets sent do not tell.
    int64_t lost_length_before(int64_t position, int64_t length) const;
    /// The same for the anchor picture that the packet of that decoding stamp brought out of the decoder: those lost
    /// after it, at the end of its group, are not counted.
    int64_t lost_before_stamp(int64_t stamp) const;

private:
    /// Far more pictures than damage takes at one place: references that say so are not counted.
    static constexpr int64_t most_lost = 64;
    bool counting_ = false;
    int64_t packets_ = 0;       ///< sent since the first group began
    int64_t group_start_ = 0;   ///< the frames that the groups since then show before the last one begun
    MpegGroupLength group_;     ///< the last group begun
    int64_t group_lost_ = 0;    ///< lost before that group
    int64_t b_lost_ = 0;        ///< B-frames lost within it
    int next_b_reference_ = 0;  ///< of the next B-frame, after the anchor picture sent last
    int anchor_reference_ = -1; ///< of that anchor
    bool unsure_ = false;       ///< a picture of the group had no header or a damaged one
    bool counted_last_ = false; ///< the packet sent last counted a B-frame lost before it
    /// Adds how long the frames that the last group begun lacks lasted to those of the groups before, where it shows
    /// `shown_frames`.
    void count_lost_lengths(int64_t shown_frames);
    /// How long the frames that the groups before the last one begun lack lasted, where the packets told it, and how
    /// many of them the packets did not tell it for.
    struct Lengths {
        int64_t ticks = 0;
        int64_t unknown = 0;
    };
    Lengths lost_lengths_;             ///< counted on at each group
    Lengths group_lost_lengths_;       ///< those of the frames counted in `group_lost_`
    int64_t group_packets_ = 0;        ///< of the last group begun
    std::vector<int64_t> group_ticks_; ///< the lengths of its pictures by their references; -1 for none sent
    /// Lost at the end of the group before the last one begun, after its last anchor picture.
    int64_t lost_after_anchor_ = 0;
    struct Sent {
        int64_t position;
        int64_t stamp;
        int64_t lost;
        int64_t lost_after_anchor; ///< of those, lost after the anchor picture that the packet brings out
        Lengths lengths;           ///< of those lost
    };
    std::deque<Sent> lost_; ///< of the packets sent last
};
