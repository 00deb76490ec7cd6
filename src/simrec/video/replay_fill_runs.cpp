// Playing through a run of fill within the data, as a lost flash block or a zeroed stretch leaves: the demuxer of a
// transport stream looks for the next packet through it byte by byte, which `av::RunPasser` does in large blocks. A
// pause, seek or step asked for while playing reads through a run of fill ends the read and runs at once; playing
// then goes on through the run from where it was.

#include "simrec/video/replay_pipeline.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <string_view>
#include <utility>

bool ZelReplayPipeline::reads_end()
{
    if (leaving_ || reads_cut_)
        return true;
    if (!input_)
        return false;
    // The demuxer of a Matroska file takes an ended read for the end of the file, and would play no frame after it.
    if (playing_reads_ && worker_.asked() && std::string_view(input_->iformat->name) != "matroska,webm" &&
        av::reader_within_fill(*input_))
        return reads_cut_ = true;
    return runs_.ends_read(*input_);
}

int ZelReplayPipeline::read_past_runs(AVPacket& packet)
{
    return runs_.read(*input_, path_, packet, [this] {
        if (leaving())
            return true;
        if (playing_reads_ && worker_.asked())
            reads_cut_ = true;
        return reads_cut_;
    });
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
