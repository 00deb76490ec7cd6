#include "simrec/video/key_frame_probe.h"

#include <algorithm>
#include <iterator>

namespace {

/// Frames and errors that one packet gives at most, the decoder emptied at its end: a decoder that reports more is
/// stuck.
constexpr int longest_answer = 8;

} // namespace

// One thread: the frame comes out as soon as its packet is in, without the reordering and frame threads that the
// replay's decoder holds frames back by.
ZelKeyFrameProbe::ZelKeyFrameProbe(const AVStream& stream, std::size_t held_limit)
    : decoder_(av::open_decoder(stream, 1)), held_limit_(std::max<std::size_t>(held_limit, 2))
{
}

std::optional<bool> ZelKeyFrameProbe::known(int64_t stamp) const
{
    const auto found = answers_.find(stamp);
    return found == answers_.end() ? std::nullopt : std::optional(found->second);
}

bool ZelKeyFrameProbe::decodes(int64_t stamp, const AVPacket& packet)
{
    bool decoded = false;
    // A decoder may give its error for the packet as it takes it.
    if (decoder_ && frame_ && avcodec_send_packet(decoder_.get(), &packet) >= 0) {
        avcodec_send_packet(decoder_.get(), nullptr);
        for (int i = 0; i < longest_answer && !decoded; ++i) {
            const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
            if (received == AVERROR_EOF || received == AVERROR(EAGAIN))
                break;
            decoded = received == 0;
        }
        av_frame_unref(frame_.get());
    }
    // Out of its drained state, and rid of what it still holds, for the next probe.
    if (decoder_)
        avcodec_flush_buffers(decoder_.get());
    answers_[stamp] = decoded;
    if (answers_.size() > held_limit_) {
        // Down to half the limit, from whichever end lies further from this stamp, so that a walk key frame by key
        // frame keeps the answers that it passed last.
        while (answers_.size() > held_limit_ / 2) {
            const auto first = answers_.begin();
            const auto last = std::prev(answers_.end());
            const bool first_further =
                uint64_t(stamp) - uint64_t(first->first) > uint64_t(last->first) - uint64_t(stamp);
            answers_.erase(first_further ? first : last);
        }
    }
    return decoded;
}
