// A raw H.264 stream that lost the IDR picture of a group goes on with pictures that refer to it. The decoder takes
// them for pictures of the group before, whose orders they count on from, and may give them out before the last
// pictures of that group that it still holds for reordering, as with many B-frames in a pyramid: those would come
// after frames placed later, and be left out. Emptied before the first of them, the decoder gives every picture of
// the group before in its turn; flushed, it then passes over the pictures that refer to the lost one, as after a
// seek, up to one that it can decode.

#include "simrec/video/replay_pipeline.h"

bool ZelReplayPipeline::empties_before_lost_idr(AVPacket& packet)
{
    if (!std::exchange(after_lost_idr_, false) || after_emptying_)
        return false;
    av::Packet waiting = av::make_packet();
    if (!waiting)
        return false;
    av_packet_move_ref(waiting.get(), &packet);
    after_emptying_ = std::move(waiting);
    avcodec_send_packet(decoder_.get(), nullptr);
    return true;
}

bool ZelReplayPipeline::refills_after_lost_idr()
{
    if (!after_emptying_)
        return false;
    const av::Packet packet = std::move(after_emptying_);
    flush_decoder();
    hand_to_decoder(*packet);
    return true;
}

bool ZelReplayPipeline::forget_lost_idr_wait()
{
    after_lost_idr_ = false;
    return bool(std::exchange(after_emptying_, nullptr));
}
