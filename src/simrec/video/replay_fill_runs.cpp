// Playing through a run of fill within the data, as a lost flash block or a zeroed stretch leaves: the demuxer of a
// transport stream looks for the next packet through it byte by byte, for seconds where the run is long. A pause, seek
// or step asked for meanwhile ends that read and runs at once; playing then goes on through the run from where it was.

#include "simrec/video/replay_pipeline.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <utility>

namespace {

/// Bytes of the reader's buffer that must be all one fill for a read to be taken as one within a run of it: fewer
/// would take the zeros that end a frame's data for such a run.
constexpr std::ptrdiff_t shortest_run_seen = 4096;

/// Whether what the reader holds is a run of zeros or of 0xFF bytes, as where the demuxer looks through one.
bool within_fill(const AVIOContext& reader)
{
    if (!reader.buffer || reader.buf_end - reader.buffer < shortest_run_seen)
        return false;
    const uint8_t fill = reader.buffer[0];
    return (fill == 0x00 || fill == 0xff) &&
           std::all_of(reader.buffer, reader.buf_end, [fill](uint8_t byte) { return byte == fill; });
}

} // namespace

bool ZelReplayPipeline::reads_end()
{
    if (leaving_)
        return true;
    if (reads_cut_)
        return true;
    if (!playing_reads_ || !worker_.asked() || !input_ || !input_->pb || !within_fill(*input_->pb))
        return false;
    reads_cut_ = true;
    return true;
}

std::optional<ZelReplayPipeline::Decoded> ZelReplayPipeline::decode_playing(bool& cut)
{
    playing_reads_ = true;
    std::optional<Decoded> decoded = decode_next();
    playing_reads_ = false;
    cut = std::exchange(reads_cut_, false);
    if (cut && input_->pb) {
        // The ended read left the reader at the end of what it had read, marked as ended: it goes on from there.
        AVIOContext& reader = *input_->pb;
        avio_seek(&reader, avio_tell(&reader), SEEK_SET);
        reader.eof_reached = 0;
        reader.error = 0;
    }
    return decoded;
}
