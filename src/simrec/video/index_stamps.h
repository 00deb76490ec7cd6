#pragma once

#include "simrec/video/av_types.h"

/// Gives packets that an AVI demuxer read the stamps that the file's index holds for the places they were read at.
///
/// Reading on, the demuxer counts the chunks of a stream to stamp them. Where a chunk's header was overwritten, it
/// finds the next chunk and stamps it as the one lost, and every frame after it one early, up to the next seek. The
/// index tells each chunk's place: where it lists every frame that the header counts, in the order that the chunks lie
/// in the file, a packet read at a place that it lists takes that entry's stamp. Other files and packets stay as they
/// are. One of these serves one opened file.
class ZelIndexStamps {
public:
    void restamp(const AVFormatContext& input, const AVStream& stream, AVPacket& packet);

private:
    /// Whether the stream's index, of `entries` entries, lists every frame in the order of the file.
    bool usable(AVStream& stream, int entries);

    int looked_at_ = 0;   ///< the number of the index's entries when it was last looked at
    bool usable_ = false; ///< what was found then
};
