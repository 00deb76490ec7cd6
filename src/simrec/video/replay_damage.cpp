// How a seek finds its frame where the frames at its target do not decode, as in a recording whose data were lost or
// overwritten there while the file kept its structure.

#include "simrec/video/replay_pipeline.h"

namespace {

/// Packets read past the place that a try looks for without any frame coming out, after which nothing there decodes:
/// more frames than a decoder holds at once, with all its threads and its reordering.
constexpr int longest_frameless_run = 64;
/// Packets of other streams, or cut short, that a probe reads at most after a seek to a key frame to find its packet.
constexpr int longest_key_search = 64;
/// Places in decoding order that a frame comes out of the decoder after its own packet at most, beyond those that it
/// holds back, where the stream's anchor pictures have not told it yet: more B-frames in a row than an encoder sends.
constexpr int64_t longest_reorder_reach = 16;
/// Times closer than this are the same; far below any frame's duration.
constexpr double time_slack = 1e-7;

} // namespace

void ZelReplayPipeline::count_frameless(const AVPacket& packet)
{
    if (frameless_after_ == AV_NOPTS_VALUE)
        return;
    const int64_t stamp = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    if (stamp != AV_NOPTS_VALUE && stamp > frameless_after_)
        ++frameless_read_;
}

bool ZelReplayPipeline::gives_up()
{
    if (frameless_after_ == AV_NOPTS_VALUE || (!gave_up_ && frameless_read_ <= longest_frameless_run))
        return false;
    gave_up_ = true;
    return true;
}

// A decoder gives a picture that it holds back for reordering only once a later one is decoded, or when it is emptied:
// the last picture before a run of frames that do not decode comes out so.
bool ZelReplayPipeline::empties_on_giving_up()
{
    if (emptying_)
        return false;
    // Where it fails, the decoder may still have begun to empty itself, as one that reports there the error of a
    // frame that it held: it is flushed all the same.
    avcodec_send_packet(decoder_.get(), nullptr);
    emptying_ = true;
    return true;
}

// Emptied, the decoder takes packets again only once flushed. Where the seek has ended with a frame that the decoder
// gave so, playing and stepping go on from there.
bool ZelReplayPipeline::end_giving_up()
{
    if (!std::exchange(emptying_, false))
        return false;
    flush_decoder();
    return frameless_after_ == AV_NOPTS_VALUE;
}

// The key frame at the stamp or the nearest before it (`backward`) or after it: from the scan of a file whose demuxer
// knows only what it read, or else from the demuxer's own index where it is whole.
std::optional<ZelReplayPipeline::KeyPlace> ZelReplayPipeline::key_beside(int64_t stamp, bool backward) const
{
    if (key_frames_) {
        const auto key = backward ? key_frames_->at_or_before(stamp) : key_frames_->at_or_after(stamp);
        return key ? std::optional(KeyPlace{.stamp = key->pts, .position = key->position}) : std::nullopt;
    }
    if (!complete_index_)
        return std::nullopt;
    const AVIndexEntry* entry =
        avformat_index_get_entry_from_timestamp(stream_, stamp, backward ? AVSEEK_FLAG_BACKWARD : 0);
    if (!entry || (backward ? entry->timestamp > stamp : entry->timestamp < stamp))
        return std::nullopt;
    return KeyPlace{.stamp = entry->timestamp};
}

bool ZelReplayPipeline::spend_on_search()
{
    if (!search_left_)
        return false;
    return --*search_left_ < 0;
}

void ZelReplayPipeline::renew_search()
{
    if (search_left_)
        search_left_ = longest_fruitless_search;
}

std::optional<bool> ZelReplayPipeline::key_decodes(const KeyPlace& key, std::optional<int64_t> beside)
{
    if (!probe_)
        probe_ = std::make_unique<ZelKeyFrameProbe>(*stream_);
    if (const std::optional<bool> known = probe_->known(key.stamp))
        return known;
    // Past what the seek may spend, the walk cannot tell.
    if (spend_on_search())
        return std::nullopt;
    AVFormatContext* input = input_.get();
    const bool sought = key.position >= 0 ? av_seek_frame(input, -1, key.position, AVSEEK_FLAG_BYTE) >= 0
                                          : av_seek_frame(input, stream_->index, key.stamp, AVSEEK_FLAG_BACKWARD) >= 0;
    if (!sought)
        return std::nullopt;
    const av::Packet packet = av::make_packet();
    for (int read = 0; packet && read < longest_key_search && av_read_frame(input, packet.get()) >= 0; ++read) {
        if (packet->stream_index != stream_->index || cut_short(*packet)) {
            av_packet_unref(packet.get());
            continue;
        }
        // Landed elsewhere than at a key frame: the search cannot tell this one. A parser takes the key frame's mark
        // off a packet in which it finds no key frame, as where its data were lost: found at its place, it is the one.
        const bool at_key =
            key.position >= 0 ? packet->pos == key.position : packet->dts == key.stamp || packet->pts == key.stamp;
        if (!(packet->flags & AV_PKT_FLAG_KEY) && !at_key)
            return std::nullopt;
        const bool decodes = probe_->decodes(key.stamp, *packet, beside);
        if (decodes)
            renew_search();
        return decodes;
    }
    return std::nullopt;
}

bool ZelReplayPipeline::known_damaged(int64_t target) const
{
    const std::optional<KeyPlace> key = probe_ ? key_beside(target, true) : std::nullopt;
    return key && probe_->known(key->stamp) == false;
}

// Back from the target, key frame by key frame, each decoded alone, up to the first that decodes; from there the
// decoding goes on up to the target, and gives up past the first key frame that did not decode, so that it does not
// read on through all the frames that do not. A key frame found not to decode is not read again while the file is
// open, so that a later seek into the same part takes a try from the key frame that decodes.
std::optional<ZelReplayPipeline::Found> ZelReplayPipeline::seek_among_damage(int64_t target)
{
    const std::optional<KeyPlace> at_target = key_beside(target, true);
    const KeyWalk back = walk_keys(at_target, true);
    if (!back.told)
        return std::nullopt;
    const std::optional<KeyPlace>& damaged = back.damaged; ///< the earliest of those back from the target
    const std::optional<KeyPlace>& whole = back.whole;     ///< the one before it
    // The key frame at the target decodes by itself: what held its frames back lies elsewhere.
    if (!damaged)
        return std::nullopt;
    if (whole) {
        // Every frame from that key frame on is decoded: passed over, the last of them would be searched for once
        // more.
        frameless_after_ = damaged->stamp;
        pass_over_ = false;
        std::optional<Decoded> frame = decode_from(whole->stamp, target);
        pass_over_ = true;
        if (frame && frame->time <= time_of(target) + time_slack)
            return Found{.from = whole->stamp, .frame = std::move(*frame)};
        frameless_after_ = AV_NOPTS_VALUE;
        return std::nullopt;
    }
    // No frame before the target decodes: the first after it that does.
    const KeyWalk on = walk_keys(key_beside(at_target->stamp + 1, false), false);
    if (!on.told || !on.whole)
        return std::nullopt;
    frameless_after_ = AV_NOPTS_VALUE;
    std::optional<Decoded> frame = decode_from(on.whole->stamp, target);
    if (!frame)
        return std::nullopt;
    return Found{.from = on.whole->stamp, .frame = std::move(*frame)};
}

ZelReplayPipeline::KeyWalk ZelReplayPipeline::walk_keys(std::optional<KeyPlace> key, bool backward)
{
    KeyWalk walk;
    std::optional<int64_t> beside;
    while (key) {
        const std::optional<bool> decodes = key_decodes(*key, beside);
        if (!decodes) {
            walk.told = false;
            break;
        }
        if (*decodes) {
            walk.whole = key;
            break;
        }
        walk.damaged = key;
        if (backward ? key->stamp == INT64_MIN : key->stamp == INT64_MAX)
            break;
        beside = key->stamp;
        key = key_beside(backward ? key->stamp - 1 : key->stamp + 1, backward);
    }
    return walk;
}

void ZelReplayPipeline::note_sent(const AVPacket& packet)
{
    if (sent_since_frame_++ < longest_frameless_run / 2)
        recent_sent_[sent_count_++ % recent_sent_.size()] = {
            .position = packet.pos, .dts = packet.dts, .order = sent_total_};
    ++sent_total_;
}

// A frame comes out when as many frames as the decoder holds back for reordering have been decoded after it, and
// carries the stamp of the packet that brought it out: where each packet holds a frame, that packet lies as many
// places on as the decoder holds frames back. The last frames before a run of frames that do not decode stay in the
// decoder up to the first frame after the run that does, whose stamp would place them after the run, or until the
// decoder is emptied. Such a frame came out further after its own packet than any anchor picture placed in turn, with
// the B-frames shown before it, or, before one was, than B-frames reach, and follows the frame given before it. An
// anchor picture is shown after the B-frames decoded after it, which may be among those that do not decode: as many as
// after the anchor pictures of its kind, key frame or not, where the last two had as many, as a key frame that begins
// a closed group of pictures has none after it where the other anchor pictures have; otherwise as many as after the
// anchor picture placed before it, as where an encoder chooses how many B-frames to send.
int64_t ZelReplayPipeline::decoding_place(const AVFrame& frame)
{
    std::optional<int64_t> own;
    int64_t own_order = 0;
    // Counted in packets sent, not in stamps, which jump where a file leaves frames out. The packet that brought the
    // frame out is no longer kept only after a long run without any frame: the last sent stands for it.
    int64_t brought_order = sent_total_ - 1;
    bool bringer_found = false;
    const std::size_t kept = std::min(sent_count_, recent_sent_.size());
    for (std::size_t back = 1; back <= kept && !own; ++back) {
        const SentPlace& sent = recent_sent_[(sent_count_ - back) % recent_sent_.size()];
        if (!bringer_found && frame.pkt_dts != AV_NOPTS_VALUE && sent.dts == frame.pkt_dts) {
            brought_order = sent.order;
            bringer_found = true;
        }
        if (frame.pkt_pos >= 0 && sent.position == frame.pkt_pos && sent.dts != AV_NOPTS_VALUE) {
            own = decoding_index(sent.dts);
            own_order = sent.order;
        }
    }
    const bool anchor = frame.pict_type == AV_PICTURE_TYPE_I || frame.pict_type == AV_PICTURE_TYPE_P;
    const std::size_t key = frame.pict_type == AV_PICTURE_TYPE_I ? 1 : 0;
    const bool first = !std::exchange(placed_since_restart_, true);
    // The frame before packets lost comes out with the first packet after them, whose stamp lies beyond the gap.
    if (!own && frame.pkt_dts != AV_NOPTS_VALUE && frame.pkt_dts == lost_before_dts_)
        return next_guess_;
    if (frame.pkt_dts != AV_NOPTS_VALUE) {
        const int64_t brought_out = decoding_index(frame.pkt_dts);
        const int64_t by_stamp = brought_out - decoder_->has_b_frames;
        const int64_t held = brought_order - own_order;
        if (by_stamp == next_guess_ && own && anchor) {
            const int64_t lead = by_stamp - *own;
            anchor_lead_[key].steady = anchor_lead_[key].last == lead;
            anchor_lead_[key].last = lead;
            last_anchor_lead_ = lead;
            longest_anchor_lead_ = std::max(longest_anchor_lead_.value_or(0), held - decoder_->has_b_frames);
        }
        // The first frame after a seek follows no frame given: it may lie after B-frames that refer to frames before
        // the key frame, which the decoder leaves out.
        const int64_t reach = longest_anchor_lead_.value_or(longest_reorder_reach) + decoder_->has_b_frames;
        if (by_stamp <= next_guess_ || !own || first || held <= reach)
            return by_stamp;
    }
    if (!own || !anchor)
        return next_guess_;
    const AnchorLead& kind = anchor_lead_[key];
    return std::max(next_guess_, *own + (kind.steady ? *kind.last : last_anchor_lead_));
}
