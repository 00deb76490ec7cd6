#pragma once

#include "simrec/video/av_types.h"
#include "simrec/video/index_stamps.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

/// Whether a stamp reads as the wrap of a transport stream's 33-bit clock, as one zeroed after the clock wrapped does,
/// and lies `distance` ticks from a frame's, off the steps of `period` ticks that the frames follow, as no stamp that
/// the recorder wrote does.
bool zeroed_after_wrap(int64_t stamp, double distance, double period);

/// Counts frames by the presentation stamps of a video stream's packets, read with a demuxer of its own so that the
/// replay's stays where it is. Reading packets costs far less than decoding them: a step of some frames, in a file
/// whose frames last differently, finds the frame that it counts without decoding those between.
class ZelFrameStamps {
public:
    /// Tells whether a packet's presentation stamp is the file's own, and not one that the demuxer made up.
    using Trust = std::function<bool(const AVPacket& packet)>;
    /// Mends a packet's stamps as the replay does, before they are counted.
    using Restamp = std::function<void(AVPacket& packet)>;

    /// The stream by its index and id in the file, as the replay's demuxer numbers it; `start` is its first stamp.
    /// Where `trust` is set, packets whose stamps it does not trust cannot tell; where `restamp` is, it mends each
    /// packet's stamps first, as the replay mends a broken first stamp.
    ZelFrameStamps(QString path, int stream_index, int stream_id, int64_t start, Trust trust = {},
                   Restamp restamp = {});
    ~ZelFrameStamps() = default;
    ZelFrameStamps(const ZelFrameStamps&) = delete;
    ZelFrameStamps& operator=(const ZelFrameStamps&) = delete;

    /// The stamp of the frame `count` frames after, or when negative before, the frame stamped `shown`; the first
    /// frame where fewer lie before it, the last where fewer follow. None where the packets cannot tell: the file
    /// cannot be read, a packet of the stream has no presentation stamp or one not trusted, or no packet has the stamp
    /// `shown`.
    std::optional<int64_t> counted(int64_t shown, int count);
    /// Whether the last count met a stamp that it took for broken, and so left out or moved: playing, which judges
    /// each frame by those decoded around it, may show such a frame where the count did not, or leave it out.
    bool met_broken_stamp() const { return met_broken_; }
    /// The places in the file of the last `wanted` key frames of the stream whose packets begin at or before
    /// `position`, in the order of the file, found by reading it from ever further back; `from_start` where fewer are
    /// there, all of them read from the file's first byte. None where the file cannot be read.
    struct KeyPlaces {
        std::vector<int64_t> places;
        bool from_start = false;
    };
    std::optional<KeyPlaces> key_places_before(int64_t position, std::size_t wanted);
    /// Before the first count: its demuxer's reads that wait for the read through the file's unwritten tail give up
    /// once that tells, as the replay's do.
    void give_up_waits_on(AVIOInterruptCB give_up) { give_up_ = give_up; }
    /// Before the first count: once its demuxer has opened the file, `prepare` is given its stream, as to take the
    /// index that the replay's demuxer holds where that one was read anew.
    void prepare_with(std::function<void(AVStream& stream)> prepare) { prepare_ = std::move(prepare); }

private:
    /// The stamps of the packets from the first key frame at or after the place that a seek to `from` finds, sorted.
    /// They are all there are from the first one on up to the limit: reading goes on past `shown`, or past the
    /// `ahead`-th stamp after it, until more packets stamped after that than a decoder reorders have followed, or up
    /// to the end of the file.
    struct Run {
        std::vector<int64_t> stamps;
        bool to_end = false; ///< the file's end was read
    };
    std::optional<Run> read_run(int64_t from, int64_t shown, int ahead);
    bool open();

    const QString path_;
    AVIOInterruptCB give_up_{};
    std::function<void(AVStream& stream)> prepare_;
    const int stream_index_;
    const int stream_id_;
    const int64_t start_;
    const Trust trust_;
    const Restamp restamp_;
    av::Input input_;
    AVStream* stream_ = nullptr;
    ZelIndexStamps index_stamps_;
    bool failed_ = false;
    bool met_broken_ = false;
};
