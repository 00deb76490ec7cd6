#pragma once

#include "simrec/video/av_types.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

/// Tells whether a key frame of a stream decodes by itself, with a decoder of its own that takes it alone, and keeps
/// the answer for each key frame asked about. A seek into a part of a file whose frames do not decode goes back key
/// frame by key frame to the last one that does; each costs a packet read and decoded, once while the file is open.
///
/// The answers are kept as runs of key frames next to one another that answered alike, as a walk through them finds
/// them, so that even a crafted file of millions of key frames that do not decode holds a single run. Beyond the runs
/// held, those furthest from the key frame probed last are let go, to be probed again where a seek asks for them.
class ZelKeyFrameProbe {
public:
    /// About 12 MiB of runs.
    static constexpr std::size_t default_held_limit = 256 * 1024;

    /// Without a decoder for the stream, every probe answers that nothing decodes.
    explicit ZelKeyFrameProbe(const AVStream& stream, std::size_t held_limit = default_held_limit);

    /// What an earlier probe found for the key frame with that stamp, or for the run of key frames that it lies
    /// within; none when it was not probed.
    std::optional<bool> known(int64_t stamp) const;
    /// Decodes the key frame's packet alone, and keeps the answer under its stamp. `beside` is the stamp of a key
    /// frame next to it, with no key frame between the two, whose answer is known, as the one that a walk came from:
    /// where both answer alike, the key frame joins that one's run.
    bool decodes(int64_t stamp, const AVPacket& packet, std::optional<int64_t> beside = std::nullopt);
    /// How many runs of answers are held: never more than the limit.
    std::size_t runs_held() const { return runs_.size(); }

private:
    /// Keeps the answer for the key frame, in the run of `beside` where it continues it.
    void keep(int64_t stamp, bool decoded, std::optional<int64_t> beside);

    av::Codec decoder_;
    av::Frame frame_ = av::make_frame();
    /// Key frames from the first stamp up to `last` that answered alike, by the first; they do not overlap.
    struct Run {
        int64_t last = 0;
        bool decodes = false;
    };
    std::map<int64_t, Run> runs_;
    std::size_t held_limit_;
};
