#include "simrec/video/frame_stamps.h"

#include "simrec/video/bounded_input.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <utility>

namespace {

/// More packets than a decoder reorders: once this many stamped after a limit have been read, no packet to come holds
/// a stamp before it.
constexpr int longest_reorder = 16;
/// Runs read at most, each reaching further back, for one count backwards.
constexpr int longest_search = 64;

bool far_apart(int64_t one, int64_t other, int64_t second)
{
    return one > other ? one - other > second : other - one > second;
}

/// Whether `stamp` reads as the clock's wrap off the steps of `period` from `before`, all in ticks of the clock.
bool wrap_off_steps(int64_t stamp, int64_t before, int64_t period)
{
    return ::zeroed_after_wrap(stamp, double(stamp - before), double(period));
}

/// Whether the stamp before the last of those read in decoding order broke, as one zeroed or overwritten in a
/// transport stream's packet header: it lies more than a second from both of the stamps around it, which lie within a
/// second of each other. A gap in the recording lies between two stamps, which the ones after it follow. Where the
/// clock wraps, a stamp zeroed after it reads as the wrap, which may lie near both: it broke where it lies off the
/// steps of `period`, the frames' length, from both.
bool broken_stamp(const std::vector<int64_t>& stamps, int64_t second, int64_t period)
{
    const std::size_t size = stamps.size();
    if (size < 3)
        return false;
    const int64_t before = stamps[size - 3];
    const int64_t suspect = stamps[size - 2];
    const int64_t after = stamps[size - 1];
    if (far_apart(before, after, second))
        return false;
    return (far_apart(suspect, before, second) && far_apart(suspect, after, second)) ||
           (wrap_off_steps(suspect, before, period) && wrap_off_steps(suspect, after, period));
}

} // namespace

bool zeroed_after_wrap(int64_t stamp, double distance, double period)
{
    constexpr int64_t clock_wrap = int64_t(1) << 33;
    if (stamp % clock_wrap != 0 || !(period > 0))
        return false;
    return std::abs(distance - std::round(distance / period) * period) > period / 50;
}

ZelFrameStamps::ZelFrameStamps(QString path, int stream_index, int stream_id, int64_t start, Trust trust,
                               Restamp restamp)
    : path_(std::move(path)), stream_index_(stream_index), stream_id_(stream_id), start_(start),
      trust_(std::move(trust)), restamp_(std::move(restamp))
{
}

bool ZelFrameStamps::open()
{
    if (input_)
        return true;
    if (failed_)
        return false;
    failed_ = true;
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return false;
    // Its reader passes over runs of fill within the data quickly, as the replay's does. Once the file is open, its
    // reads give up as told, also within such a run; the opening does not, so that no count is lost for good.
    context->interrupt_callback = {[](void* opaque) {
                                       const auto& stamps = *static_cast<const ZelFrameStamps*>(opaque);
                                       const AVIOInterruptCB& give_up = stamps.give_up_;
                                       return int(stamps.input_ && give_up.callback &&
                                                  give_up.callback(give_up.opaque));
                                   },
                                   this};
    if (av::open_input(&context, path_) < 0)
        return false;
    av::Input input(context);
    // Most containers name their streams in their header; others, as a program stream, only as their packets come.
    const auto found = [&] {
        return stream_index_ >= 0 && unsigned(stream_index_) < context->nb_streams &&
               context->streams[stream_index_]->id == stream_id_ &&
               context->streams[stream_index_]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    };
    if (!found() && (avformat_find_stream_info(context, nullptr) < 0 || !found()))
        return false;
    av::read_through_fill(*context, give_up_.callback ? &give_up_ : nullptr);
    av::pass_runs_of_fill(*context);
    for (unsigned other = 0; other < context->nb_streams; ++other) {
        if (int(other) != stream_index_)
            context->streams[other]->discard = AVDISCARD_ALL;
    }
    stream_ = context->streams[stream_index_];
    if (prepare_)
        prepare_(*stream_);
    input_ = std::move(input);
    failed_ = false;
    return true;
}

std::optional<int64_t> ZelFrameStamps::counted(int64_t shown, int count)
{
    met_broken_ = false;
    if (count == 0)
        return shown;
    if (!open())
        return std::nullopt;
    const auto place_of = [shown](const std::vector<int64_t>& stamps) -> std::optional<std::size_t> {
        const auto at = std::lower_bound(stamps.begin(), stamps.end(), shown);
        if (at == stamps.end() || *at != shown)
            return std::nullopt;
        return std::size_t(at - stamps.begin());
    };
    const int64_t second = std::max<int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream_->time_base));
    int64_t back = 0;
    if (count > 0) {
        // A demuxer that searches the file by its stamps may land after the frame shown: from further back then.
        for (int search = 0; search < longest_search; ++search, back = std::min(back, INT64_MAX / 4) * 2 + second) {
            const int64_t from = back >= shown - start_ ? std::numeric_limits<int64_t>::min() : shown - back;
            const std::optional<Run> run = read_run(from, shown, count);
            if (!run)
                return std::nullopt;
            if (!run->stamps.empty() && run->stamps.front() > shown && from != std::numeric_limits<int64_t>::min())
                continue;
            const std::optional<std::size_t> place = place_of(run->stamps);
            if (!place)
                return std::nullopt;
            if (*place + std::size_t(count) < run->stamps.size())
                return run->stamps[*place + std::size_t(count)];
            return run->to_end ? std::optional(run->stamps.back()) : std::nullopt;
        }
        return std::nullopt;
    }
    // Backwards from the key frame before the frame shown, then each time from further back, as far as the frames
    // counted so far tell.
    const std::size_t wanted = std::size_t(-int64_t(count));
    std::optional<int64_t> earlier_first;
    for (int search = 0; search < longest_search; ++search) {
        const int64_t from = back >= shown - start_ ? start_ : shown - back;
        const std::optional<Run> run = read_run(from <= start_ ? std::numeric_limits<int64_t>::min() : from, shown, 0);
        if (!run)
            return std::nullopt;
        const std::vector<int64_t>& stamps = run->stamps;
        // The demuxer found no earlier key frame than the last time: the file begins there. One that searches the
        // file by its stamps may land after the time asked for, as after the frame shown or beyond a gap in the
        // recording, from further back too, and finds earlier ones from further back still.
        const bool landed_late = !stamps.empty() && stamps.front() > from;
        const bool at_start =
            from <= start_ || (!landed_late && earlier_first && !stamps.empty() && stamps.front() >= *earlier_first);
        std::size_t before = 0;
        if (!stamps.empty() && stamps.front() <= shown) {
            const std::optional<std::size_t> place = place_of(stamps);
            if (!place)
                return std::nullopt;
            if (*place >= wanted)
                return stamps[*place - wanted];
            if (at_start)
                return stamps.front();
            before = *place;
        } else if (at_start) {
            return std::nullopt;
        }
        if (!stamps.empty())
            earlier_first = stamps.front();
        // As far back again as the frames counted so far lie, for as many as are still wanted, at least twice as far
        // as before.
        const double span = stamps.empty() ? 0.0 : double(shown - stamps.front());
        const double estimate = before > 0 ? span * double(wanted) / double(before) * 1.5 : 0.0;
        back = int64_t(std::min({std::max({double(back) * 2, double(second), estimate}), 1e17}));
    }
    return std::nullopt;
}

std::optional<ZelFrameStamps::Run> ZelFrameStamps::read_run(int64_t from, int64_t shown, int ahead)
{
    AVFormatContext* input = input_.get();
    const bool first = from == std::numeric_limits<int64_t>::min();
    // Some demuxers, as that of Matroska, find no packets after a seek to the first byte: by the first stamp first.
    // Those that search the file by stamps that may jump can land beyond the first frame: by the first byte there.
    const bool bytes_first =
        (input->iformat->flags & AVFMT_TS_DISCONT) && !(input->iformat->flags & AVFMT_NO_BYTE_SEEK);
    const auto from_first_byte = [&] {
        return (bytes_first && av_seek_frame(input, -1, 0, AVSEEK_FLAG_BYTE) >= 0) ||
               av_seek_frame(input, stream_index_, start_, AVSEEK_FLAG_BACKWARD) >= 0 ||
               av_seek_frame(input, stream_index_, start_, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >= 0 ||
               av_seek_frame(input, -1, 0, AVSEEK_FLAG_BYTE) >= 0;
    };
    if (first ? !from_first_byte()
              : av_seek_frame(input, stream_index_, from, AVSEEK_FLAG_BACKWARD) < 0 && !from_first_byte())
        return std::nullopt;
    const av::Packet packet = av::make_packet();
    if (!packet)
        return std::nullopt;
    Run run;
    std::optional<int64_t> key;
    bool key_before_decoded = false;
    bool key_unshown = false;
    const int64_t second = std::max<int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream_->time_base));
    const AVRational rate = stream_->r_frame_rate.num > 0 ? stream_->r_frame_rate : stream_->avg_frame_rate;
    const int64_t period = rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), stream_->time_base) : 0;
    // Of the stamps after the one shown, the `ahead` nearest, the farthest of them on top.
    std::priority_queue<int64_t> nearest;
    int past_limit = 0;
    for (;;) {
        // A packet that cannot be read may hide frames: only the end of the file ends the run.
        if (const int read = av_read_frame(input, packet.get()); read < 0) {
            if (read != AVERROR_EOF)
                return std::nullopt;
            run.to_end = true;
            break;
        }
        index_stamps_.restamp(*input, *stream_, *packet);
        const int flags = packet->flags;
        const bool ours = packet->stream_index == stream_index_;
        const bool unshown = flags & AV_PKT_FLAG_DISCARD;
        if (!ours || (!key && !(flags & AV_PKT_FLAG_KEY)) || (key && unshown)) {
            av_packet_unref(packet.get());
            continue;
        }
        // The stamps that the file holds are trusted or not; those mended are counted.
        const bool trusted = !trust_ || trust_(*packet);
        if (restamp_)
            restamp_(*packet);
        const int64_t pts = packet->pts;
        const int64_t dts = packet->dts;
        av_packet_unref(packet.get());
        // An edit list, as a stream copy that began between key frames writes, may leave out the key frame that the
        // first frames shown are decoded from: the run begins there, and counts only the frames shown.
        if (unshown) {
            key = pts;
            key_unshown = true;
            continue;
        }
        if (pts == AV_NOPTS_VALUE || !trusted)
            return std::nullopt;
        // No frame is shown before it is decoded: a stamp below the packet's decoding stamp broke.
        const bool before_decoded = dts != AV_NOPTS_VALUE && pts < dts;
        if (!key) {
            key = pts;
            key_before_decoded = before_decoded;
        }
        if (!before_decoded || run.stamps.empty())
            run.stamps.push_back(pts);
        else
            met_broken_ = true;
        if (broken_stamp(run.stamps, second, period)) {
            // The packet before held a stamp of its own that broke, as one zeroed or overwritten in its header: it
            // counts no frame.
            run.stamps.erase(run.stamps.end() - 2);
            met_broken_ = true;
        }
        if (ahead > 0 && pts > shown) {
            nearest.push(pts);
            if (nearest.size() > std::size_t(ahead))
                nearest.pop();
        }
        if (ahead > 0 && nearest.size() < std::size_t(ahead))
            continue;
        // Some containers, as Matroska and NUT, store no decoding stamps: the demuxer makes them up from the
        // presentation stamps as far as it knows the stream's reordering, so that a picture shown before the limit may
        // still follow one decoded after it by those stamps. Only the presentation stamps tell.
        const int64_t limit = ahead > 0 ? nearest.top() : shown;
        if (pts > limit && ++past_limit > longest_reorder) {
            // Read only to end the run, it is needed in none of its counts, and it may have broken.
            if (run.stamps.size() > 1 && far_apart(run.stamps.back(), run.stamps.end()[-2], second))
                run.stamps.pop_back();
            break;
        }
    }
    if (!key)
        return run;
    // A key frame whose stamp lies before the stream's first or its own decoding stamp, or more than a second after or
    // before the frames decoded after it, two at most, which lie near each other, or that reads as the wrap of the
    // clock off their steps, broke: which of those are shown before it is not known. Backwards, the count reads from
    // the key frame before, where the stamp, read among others, is told as any other.
    bool key_broken = !key_unshown && (*key < start_ || key_before_decoded);
    const std::size_t after_key = std::min<std::size_t>(std::max<std::size_t>(run.stamps.size(), 1), 3) - 1;
    if (!key_unshown && after_key > 0 && run.stamps[0] == *key && *key != start_ &&
        !far_apart(run.stamps[1], run.stamps[after_key], second)) {
        key_broken =
            key_broken || (far_apart(*key, run.stamps[1], second) && far_apart(*key, run.stamps[after_key], second)) ||
            (wrap_off_steps(*key, run.stamps[1], period) && wrap_off_steps(*key, run.stamps[after_key], period));
    }
    if (key_broken) {
        met_broken_ = true;
        run.stamps.erase(run.stamps.begin());
        if (ahead == 0)
            run.stamps.clear();
    } else {
        // The pictures read after the key frame but shown before it belong to the group before, which was not read.
        std::erase_if(run.stamps, [&](int64_t stamp) { return stamp < *key; });
    }
    std::ranges::sort(run.stamps);
    run.stamps.erase(std::unique(run.stamps.begin(), run.stamps.end()), run.stamps.end());
    return run;
}

std::optional<ZelFrameStamps::KeyPlaces> ZelFrameStamps::key_places_before(int64_t position, std::size_t wanted)
{
    if (!open() || position < 0)
        return std::nullopt;
    AVFormatContext* input = input_.get();
    const av::Packet packet = av::make_packet();
    if (!packet)
        return std::nullopt;
    // About a second of a full HD recording at first, then four times as far back each time.
    for (int64_t back = int64_t(1) << 20;; back = std::min(back, INT64_MAX / 8) * 4) {
        const int64_t from = std::max<int64_t>(0, position - back);
        if (av_seek_frame(input, -1, from, AVSEEK_FLAG_BYTE) < 0)
            return std::nullopt;
        KeyPlaces found{.from_start = from == 0};
        for (;;) {
            if (const int read = av_read_frame(input, packet.get()); read < 0) {
                if (read != AVERROR_EOF)
                    return std::nullopt;
                break;
            }
            const bool key = packet->stream_index == stream_index_ && (packet->flags & AV_PKT_FLAG_KEY);
            const int64_t place = packet->pos;
            av_packet_unref(packet.get());
            if (place > position)
                break;
            if (key && place >= 0)
                found.places.push_back(place);
        }
        if (found.places.size() >= wanted || found.from_start) {
            if (found.places.size() > wanted) {
                found.places.erase(found.places.begin(), found.places.end() - std::ptrdiff_t(wanted));
                found.from_start = false;
            }
            return found;
        }
    }
}
