// Steps that seek: the frame counted is found by the stamps of the packets, so that a step lands on it also where
// frames last differently, as in a file of a variable frame rate.

#include "simrec/video/replay_pipeline.h"

// Frames counted from the start, or placed by their decoding order or the order of their pictures, lie at the stated
// rate: there the frame shown and its length tell where the one counted lies. So they do where the demuxer's parser
// makes up the stamps of frames that share a packet of the container, as in MPEG transport and program streams; where
// each frame begins a packet of its own, its stamps are the file's and are counted.
std::optional<int64_t> ZelReplayPipeline::counted_stamp(int count)
{
    if (shown_index_ < 0 || unstamped_ || decoding_stamps_ || ranks_ || (parsed_stamps_ && !file_.isOpen()) ||
        (raw_mpeg2_ && fields_repeated_))
        return std::nullopt;
    return frame_stamps().counted(stamp_at(shown_time_), count);
}

ZelFrameStamps& ZelReplayPipeline::frame_stamps()
{
    if (!frame_stamps_) {
        ZelFrameStamps::Trust trust;
        if (parsed_stamps_)
            trust = [this](const AVPacket& packet) { return begins_own_frame(packet); };
        // Its demuxer reads the first picture's broken stamps as the replay's does: they are mended alike.
        ZelFrameStamps::Restamp restamp;
        if (first_stamp_)
            restamp = [this](AVPacket& packet) { restamp_first(packet); };
        frame_stamps_ = std::make_unique<ZelFrameStamps>(path_, stream_->index, stream_->id, start_pts_,
                                                         std::move(trust), std::move(restamp));
        frame_stamps_->give_up_waits_on(give_up());
        // Without the index read anew, its demuxer would find a stamp only by reading the file from its start.
        if (avi_index_ && avi_index_->rebuilt())
            frame_stamps_->prepare_with([this](AVStream& stream) { avi_index_->share_with(stream); });
    }
    return *frame_stamps_;
}

// An index read anew stamps the chunks as the file holds them: what was found under the stamps before, the stamps
// that steps count and whether key frames decode, may be of other chunks now.
void ZelReplayPipeline::check_avi_index(int64_t target)
{
    if (!avi_index_ || avi_index_->rebuilt())
        return;
    avi_index_->check_for(target);
    if (!avi_index_->rebuilt())
        return;
    frame_stamps_.reset();
    probe_.reset();
}
