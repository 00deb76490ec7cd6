// The last picture of an MPEG-1 or MPEG-2 stream that the end of the file cut: the decoder makes up the rows whose
// slices are gone from the picture it refers to, and gives the frame without telling.

#include "simrec/video/mpeg_sequence.h"
#include "simrec/video/replay_pipeline.h"

bool ZelReplayPipeline::mpeg_end_lacks_rows(const AVPacket& packet) const
{
    const AVCodecID codec = stream_->codecpar->codec_id;
    if ((codec != AV_CODEC_ID_MPEG1VIDEO && codec != AV_CODEC_ID_MPEG2VIDEO) || packet.size <= 0)
        return false;
    return mpeg_picture_lacks_rows(std::span(packet.data, std::size_t(packet.size)), stream_->codecpar->height);
}

bool ZelReplayPipeline::withhold_cut_anchor(const AVPacket& packet, int64_t dts_sent_before)
{
    // The decoder gives the anchor before only once the next one is decoded: a cut one takes its place, made up from
    // it, and the whole one is never shown.
    if (!holds_anchor(packet))
        return false;
    anchor_sent_ = std::exchange(anchor_before_, std::exchange(anchor_earlier_, std::nullopt));
    shown_places_.withdraw();
    // The frames that the decoder gives as it is emptied count on from the last packet that went into it, which the
    // one kept out would place a frame late.
    last_sent_dts_ = dts_sent_before;
    end_awaited_ = false;
    return true;
}

int64_t ZelReplayPipeline::pictures_lost_before(const AVFrame& frame, bool by_stamp) const
{
    // Fields repeated are counted by the frames given; a file without stamps numbers its pictures by their headers.
    if (!raw_mpeg_ || unstamped_ || fields_repeated_)
        return 0;
    return by_stamp ? lost_pictures_.lost_before_stamp(frame.pkt_dts) : lost_pictures_.lost_before(frame.pkt_pos);
}

// A B-frame whose reference passes over one reads as the frame before it lost, though damage may have raised its own
// reference instead; the decoder gives it before the next picture is read, which takes that reference then. That
// picture goes into the decoder before the frame is placed, as it would right after: the next of those held since
// the landing, else the next one read.
void ZelReplayPipeline::settle_lost_before(const AVFrame& frame)
{
    if (!raw_mpeg_ || unstamped_ || fields_repeated_ || draining_)
        return;
    while (lost_pictures_.unsettled(frame.pkt_pos)) {
        if (!held_.empty()) {
            const av::Packet held = std::move(held_.front());
            held_.pop_front();
            take_in(*held);
            continue;
        }
        if (read_packet(*packet_) < 0)
            return;
        if (packet_->stream_index == stream_->index && !cut_short(*packet_)) {
            count_frameless(*packet_);
            spend_on_search();
            send(*packet_);
        }
        av_packet_unref(packet_.get());
    }
}
