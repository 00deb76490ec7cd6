// Streams without stamps of their own, as a raw Motion JPEG or MPEG-4 stream, or an AVI file whose header was lost
// and whose chunks are read as such a stream: the demuxer makes the stamps up by counting the frames it reads from
// where it began. After a seek by bytes it counts from 0 again, and every frame would show under an earlier one's
// time. The scan of key frames read the file from its first frame: its stamp for the key frame landed on holds.
//
// Raw MPEG-1 and MPEG-2 video is such a stream too, although its frames are placed by their pictures' headers: the
// demuxer counts the stamps from 0 again as well, and a frame placed from them would show a later one's picture under
// its own time.

#include "simrec/video/replay_pipeline.h"

void ZelReplayPipeline::land_by_bytes(const ZelKeyFrameIndex::KeyFrame& key)
{
    const bool raw_mpeg = std::string_view(input_->iformat->name) == "mpegvideo";
    if ((made_up_stamps_ || raw_mpeg) && !unstamped_)
        byte_landing_ = key;
}

void ZelReplayPipeline::restamp_made_up(AVPacket& packet)
{
    if (byte_landing_) {
        const ZelKeyFrameIndex::KeyFrame key = *std::exchange(byte_landing_, std::nullopt);
        // Only where the seek landed on the key frame itself is its place known.
        const int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
        landed_on_key_ = packet.pos == key.position && stamp != AV_NOPTS_VALUE;
        int64_t read_from_start = key.read_stamp != INT64_MIN ? key.read_stamp : key.pts;
        // The scan's stamps count from its own first packet, and the frames here from this demuxer's: where the probe
        // read the whole of a short file up to a last picture cut within its coding extension, taken for a field,
        // this demuxer counts from half a frame earlier. Both begin at the file's first packet.
        if (key.read_stamp != INT64_MIN && first_dts_ != AV_NOPTS_VALUE && key_frames_) {
            const auto first = key_frames_->at_or_after(INT64_MIN);
            if (first && first->read_stamp != INT64_MIN)
                read_from_start += first_dts_ - first->read_stamp;
        }
        made_up_shift_ = landed_on_key_ ? read_from_start - stamp : 0;
        if (landed_on_key_ && key.read_stamp != INT64_MIN)
            landed_anchor_ = std::llround(time_of(key.pts) * frames_per_second_);
        if (landed_on_key_ && key.shown_ticks != INT64_MIN)
            landed_fields_time_ = double(key.shown_ticks) * av_q2d(stream_->time_base);
        // The demuxer counts the stamp of the packet after an I- or P-frame on by the length of the anchor picture
        // read before it, which after a seek is the one read last before the seek: where that one was cut within its
        // coding extension, and taken for a field, every frame after the key frame would come half a frame early.
        // Where the pictures repeat no field, that length is the key frame's own.
        landed_next_dts_.reset();
        if (landed_on_key_ && key.read_stamp != INT64_MIN && !fields_repeated_ && packet.duration > 0 &&
            packet.dts != AV_NOPTS_VALUE)
            landed_next_dts_ = packet.dts + made_up_shift_ + packet.duration;
    } else if (landed_next_dts_ && packet.dts != AV_NOPTS_VALUE) {
        made_up_shift_ = *std::exchange(landed_next_dts_, std::nullopt) - packet.dts;
    }
    if (made_up_shift_ == 0)
        return;
    if (packet.pts != AV_NOPTS_VALUE)
        packet.pts += made_up_shift_;
    if (packet.dts != AV_NOPTS_VALUE)
        packet.dts += made_up_shift_;
}
