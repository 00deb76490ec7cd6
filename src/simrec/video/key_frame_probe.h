#pragma once

#include "simrec/video/av_types.h"

#include <cstdint>
#include <map>
#include <optional>

/// Tells whether a key frame of a stream decodes by itself, with a decoder of its own that takes it alone, and keeps
/// the answer for each key frame asked about. A seek into a part of a file whose frames do not decode goes back key
/// frame by key frame to the last one that does; each costs a packet read and decoded, once while the file is open.
class ZelKeyFrameProbe {
public:
    /// Without a decoder for the stream, every probe answers that nothing decodes.
    explicit ZelKeyFrameProbe(const AVStream& stream);

    /// What an earlier probe found for the key frame with that stamp; none when it was not probed.
    std::optional<bool> known(int64_t stamp) const;
    /// Decodes the key frame's packet alone, and keeps the answer under its stamp.
    bool decodes(int64_t stamp, const AVPacket& packet);

private:
    av::Codec decoder_;
    av::Frame frame_ = av::make_frame();
    std::map<int64_t, bool> answers_;
};
