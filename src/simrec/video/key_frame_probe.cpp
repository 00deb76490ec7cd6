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
    const auto after = runs_.upper_bound(stamp);
    if (after == runs_.begin() || std::prev(after)->second.last < stamp)
        return std::nullopt;
    return std::prev(after)->second.decodes;
}

bool ZelKeyFrameProbe::decodes(int64_t stamp, const AVPacket& packet, std::optional<int64_t> beside)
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
    keep(stamp, decoded, beside);
    return decoded;
}

void ZelKeyFrameProbe::keep(int64_t stamp, bool decoded, std::optional<int64_t> beside)
{
    if (known(stamp))
        return;
    // A walk forwards goes on with the run that ends at `beside`, one backwards with the one that begins there.
    auto run = runs_.end();
    if (beside && *beside < stamp) {
        run = runs_.upper_bound(*beside);
        run = run != runs_.begin() && std::prev(run)->second.last == *beside ? std::prev(run) : runs_.end();
    } else if (beside && *beside > stamp) {
        run = runs_.find(*beside);
    }
    if (run == runs_.end() || run->second.decodes != decoded) {
        runs_.emplace(stamp, Run{stamp, decoded});
    } else if (*beside < stamp) {
        run->second.last = stamp;
    } else {
        auto node = runs_.extract(run);
        node.key() = stamp;
        runs_.insert(std::move(node));
    }
    if (runs_.size() <= held_limit_)
        return;
    // Down to half the limit, from whichever end lies further from this stamp, so that a walk key frame by key frame
    // keeps the answers that it passed last.
    while (runs_.size() > held_limit_ / 2) {
        const auto first = runs_.begin();
        const auto last = std::prev(runs_.end());
        // How far each lies from the stamp, none for the run that holds it.
        const uint64_t first_gap = stamp > first->second.last ? uint64_t(stamp) - uint64_t(first->second.last) : 0;
        const uint64_t last_gap = last->first > stamp ? uint64_t(last->first) - uint64_t(stamp) : 0;
        runs_.erase(first_gap > last_gap ? first : last);
    }
}
