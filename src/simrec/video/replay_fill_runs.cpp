// Playing through a run of fill within the data, as a lost flash block or a zeroed stretch leaves: a demuxer looks for
// the next packet through it byte by byte, which the reader of the file passes over in large blocks. A seek or step
// asked for while playing reads through a run of fill ends the read and runs at once where the demuxer goes on after
// it; playing then goes on through the run from where it was. A pause needs no read ended: it stops playing beside
// the worker.

#include "simrec/video/replay_pipeline.h"

#include "simrec/video/fill_runs.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <string_view>
#include <utility>

bool ZelReplayPipeline::reads_end()
{
    if (leaving_ || reads_cut_ || (opening_ && opening_gives_up_ && leaving()))
        return true;
    if (!input_)
        return false;
    if (!playing_reads_ || !worker_.asked() || !ends_reads_for_tasks() || !av::reader_within_fill(*input_))
        return false;
    reads_cut_ = true;
    return true;
}

// Only the demuxers of transport streams and AVI files go on after an ended read as if it had not been ended. That of a
// Matroska file takes it for the end of the file and plays no frame after it; after those of program streams and raw
// streams, whose parsers start afresh, frames are shown twice or a frame late.
bool ZelReplayPipeline::ends_reads_for_tasks() const
{
    const std::string_view format = input_->iformat->name;
    return format == "mpegts" || format == "avi";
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
