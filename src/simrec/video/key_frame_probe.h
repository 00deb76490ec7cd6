#pragma once

#include "simrec/video/av_types.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

/// Tells whether a key frame of a stream decodes by itself, with a decoder of its own that takes it alone, and keeps
/// the answer for each key frame asked about. A seek into a part of a file whose frames do not decode goes back key
/// frame by key frame to the last one that does; each costs a packet read and decoded, once while the file is open.
/// In a file of more key frames that do not decode than the answers held, as a crafted one of millions of tiny ones,
/// those furthest from the key frame probed last are let go, to be probed again where a seek asks for them.
class ZelKeyFrameProbe {
public:
    /// As many as the key frames that a scan holds, about 12 MiB of answers.
    static constexpr std::size_t default_held_limit = 256 * 1024;

    /// Without a decoder for the stream, every probe answers that nothing decodes.
    explicit ZelKeyFrameProbe(const AVStream& stream, std::size_t held_limit = default_held_limit);

    /// What an earlier probe found for the key frame with that stamp; none when it was not probed.
    std::optional<bool> known(int64_t stamp) const;
    /// Decodes the key frame's packet alone, and keeps the answer under its stamp.
    bool decodes(int64_t stamp, const AVPacket& packet);
    /// How many answers are held: never more than the limit.
    std::size_t answers_held() const { return answers_.size(); }

private:
    av::Codec decoder_;
    av::Frame frame_ = av::make_frame();
    std::map<int64_t, bool> answers_;
    std::size_t held_limit_;
};
