// MPEG-1 and MPEG-2 pictures in a program stream have stamps only where a picture begins a packet of the container;
// the demuxer's parser gives B-frames that share a packet their stamps from the fields of those before, but leaves the
// anchor pictures without. Such an anchor is shown right after the frame given before it, which lasts as many fields
// as it shows: counting it at the stream's average rate instead goes astray wherever pictures repeat a field, as in
// film stored at 29.97 frames a second, and runs backwards after a packet lost. Pictures that repeat no field keep
// their count at the stated rate.

#include "simrec/video/replay_pipeline.h"

#include <algorithm>
#include <array>

namespace {

/// Far more than the rounding of a stamp to the ticks of its time base, far less than a field.
constexpr double stamp_tolerance = 1e-3;
/// The frames whose mean length a step goes by, where it lands beyond those given since the decoder restarted: a
/// whole number of cadences of two and three fields, and of those that repeat a field in every fifth or third frame.
constexpr std::ptrdiff_t recent_frames = 60;
/// The frames given since the decoder restarted whose times are kept for steps backwards.
constexpr std::size_t kept_frames = 512;

} // namespace

std::optional<double> ZelReplayPipeline::placed_by_fields(const AVFrame& frame) const
{
    if (program_stream_video_ == 0 || h264_ || unstamped_ || !fields_repeated_)
        return std::nullopt;
    // A picture that begins a packet of the container has that packet's stamps; the parser makes up those of the
    // others from the fields that it counted since it began, which after a seek are not those of the file. A stamp
    // that lies before the end of the frame given before, as those that a writer made up for the last pictures, would
    // run the times backwards, unless the frames before were counted from a guess: after a seek that began at a
    // picture without stamps of its own, the first one that has them tells where the count stands.
    if (frame.pts == AV_NOPTS_VALUE || (frame.pkt_pos < 0 && fields_end_))
        return fields_end_;
    const double own = time_of(frame.pts);
    const bool before_end = fields_end_ && own < *fields_end_ - stamp_tolerance;
    return before_end && fields_anchored_ && !after_frame_given(own) ? fields_end_ : std::optional<double>(own);
}

// Around a packet lost, the decoder may give a picture made up from what was left of the pictures there under a stamp
// after that of the next one, so that the fields counted run on beyond it: a stamp of its own that still comes after
// the frame given before holds, so that the frames after it keep their own times rather than all come late.
bool ZelReplayPipeline::after_frame_given(double own) const
{
    return !fields_given_.empty() && own > fields_given_.back().first + stamp_tolerance;
}

double ZelReplayPipeline::step_target(int count) const
{
    if (!fields_repeated_ || fields_counted_ == 0)
        return shown_time_ + count * shown_duration_;
    // The middle of the frame counted, where it was given since the decoder restarted, each frame from it on
    // beginning where the one before ends.
    const auto given = std::ssize(fields_given_);
    const auto shown = std::find_if(fields_given_.rbegin(), fields_given_.rend(), [&](const auto& frame) {
        return std::abs(frame.first - shown_time_) < stamp_tolerance;
    });
    const auto at_shown = given - 1 - std::distance(fields_given_.rbegin(), shown);
    const auto counted = at_shown + count;
    if (shown != fields_given_.rend() && counted >= 0 && counted < given) {
        const auto from = std::size_t(std::min(at_shown, counted));
        const auto to = std::size_t(std::max(at_shown, counted));
        // The place of a frame that the stream lost lies empty between the two given around it.
        const auto after_lost = [&](double start) {
            return std::ranges::any_of(after_lost_, [&](double at) { return std::abs(at - start) < stamp_tolerance; });
        };
        bool unbroken = true;
        for (std::size_t i = from; i < to && unbroken; ++i)
            unbroken = std::abs(fields_given_[i + 1].first - fields_given_[i].second) < stamp_tolerance ||
                       after_lost(fields_given_[i + 1].first);
        if (unbroken) {
            const auto& [start, end] = fields_given_[std::size_t(counted)];
            return (start + end) / 2;
        }
    }
    // Otherwise the middle of the frame counted lies the mean length of a frame from the middle of each one next to
    // it: that of the latest frames where enough of them were given since the decoder restarted, which follow the
    // cadence of the film or video at hand, else that of all frames given.
    double mean = fields_total_ / double(fields_counted_);
    if (given >= recent_frames && fields_end_)
        mean = (*fields_end_ - fields_given_[std::size_t(given - recent_frames)].first) / double(recent_frames);
    // In a raw stream, the frames given since a seek begin at a key frame and end at its target, so that they hold
    // more of the frames that begin a cadence than of the others: the scan tells the mean length of the frames shown
    // between the key frames at or before the frame shown and the frame counted, which follows the film or video
    // stepped over where the stream changes between them, or else of all frames shown before the later one.
    if (raw_mpeg2_ && key_frames_) {
        const double counted = shown_time_ + (count + 0.5) * mean;
        const auto later = key_frames_->at_or_before(stamp_at(std::max(counted, shown_time_)));
        const auto earlier = key_frames_->at_or_before(stamp_at(std::min(counted, shown_time_)));
        const auto counts_fields = [](const auto& key) { return key && key->shown_ticks != INT64_MIN; };
        const double tick = av_q2d(stream_->time_base);
        if (counts_fields(later) && counts_fields(earlier) && later->shown_frames > earlier->shown_frames)
            mean = double(later->shown_ticks - earlier->shown_ticks) * tick /
                   double(later->shown_frames - earlier->shown_frames);
        else if (counts_fields(later) && later->shown_frames >= recent_frames)
            mean = double(later->shown_ticks) * tick / double(later->shown_frames);
    }
    return shown_time_ + (count + 0.5) * mean;
}

double ZelReplayPipeline::fields_length(const AVFrame& frame) const
{
    // The parser's length counts the fields that the picture repeats; the decoder tells them too.
    if (frame.pkt_duration > 0)
        return double(frame.pkt_duration) * av_q2d(stream_->time_base);
    if (decoder_->framerate.num > 0 && decoder_->framerate.den > 0)
        return (1.0 + frame.repeat_pict / 2.0) / av_q2d(decoder_->framerate);
    return 1.0 / frames_per_second_;
}

bool ZelReplayPipeline::note_fields(const AVFrame& frame, double time)
{
    if (program_stream_video_ == 0 || h264_ || unstamped_)
        return false;
    fields_repeated_ = fields_repeated_ || frame.repeat_pict > 0;
    const double length = fields_length(frame);
    // Frames counted from a guess lie elsewhere than those counted from the first stamps of the file.
    if (!fields_anchored_ && frame.pts != AV_NOPTS_VALUE && frame.pkt_pos >= 0) {
        fields_anchored_ = true;
        fields_given_.clear();
    }
    count_frame_given(time, length);
    return fields_repeated_ && !fields_anchored_;
}

void ZelReplayPipeline::count_frame_given(double time, double length)
{
    fields_end_ = time + length;
    fields_total_ += length;
    ++fields_counted_;
    fields_given_.emplace_back(time, time + length);
    if (fields_given_.size() > kept_frames)
        fields_given_.pop_front();
}

// A raw MPEG-2 stream has no stamps but those that its parser counts in decoding order, by the fields of each picture
// read before: where pictures repeat a field, as in film stored at 29.97 frames a second, they lie up to a frame and a
// half away from where the pictures are shown, unlike from picture to picture. The frames come out in the order shown,
// each lasting the fields that it shows: the first one's time is counted by the scan of key frames, or is the file's
// start, and each after it begins where the one before ends.
bool ZelReplayPipeline::place_in_raw_fields(Decoded& decoded)
{
    const AVFrame& frame = *decoded.frame;
    // Only the first frame since the decoder restarted is the key frame that a seek by bytes landed on, or the file's
    // first frame, read from its first byte.
    const std::optional<double> landed = std::exchange(landed_fields_time_, std::nullopt);
    if (b_frames_after_anchor_.first != anchor_sent_position_)
        b_frames_after_anchor_ = {anchor_sent_position_, 0};
    if (frame.pict_type == AV_PICTURE_TYPE_B && frame.pkt_pos > anchor_sent_position_)
        ++b_frames_after_anchor_.second;
    fields_repeated_ = fields_repeated_ || frame.repeat_pict > 0;
    if (!fields_repeated_ || h264_ || unstamped_)
        return false;
    const AVRational rate = decoder_->framerate;
    const double length =
        rate.num > 0 && rate.den > 0 ? (1.0 + frame.repeat_pict / 2.0) / av_q2d(rate) : 1.0 / frames_per_second_;
    double own_length = length;
    if (!fields_end_) {
        // Otherwise the frame is placed by its stamps, which hold where no picture since the restart repeated a field.
        raw_fields_sure_ = landed || last_decoded_time_;
        fields_end_ = landed ? *landed : std::max(0.0, decoded.time);
        // The frame lies after the first place counted, which is where the decoder landed, or the file's start, by
        // the pictures sent between: the decoder passes over those that refer to one lost, as the B-frames after an
        // I-frame where the anchor picture after it was lost, and may give such a B-frame of a closed group, made up,
        // before that I-frame, where it shows no repeated field and so is placed by its stamps.
        const std::optional<double> before = shown_places_before(frame);
        if (before && (landed || first_sent_position_ == 0))
            fields_end_ = landed.value_or(0.0) + *before;
        lost_before_given(frame, true);
    } else {
        const double cut = cut_before_last_anchor(frame);
        const LostPlaces lost = lost_before_given(frame, false);
        // A frame out of its place takes the length of the place that it takes.
        if (lost.taken > 0.0)
            own_length = lost.taken;
        else if (lost.length > 0.0 && cut == 0.0)
            after_lost_.push_back(*fields_end_ + lost.length);
        if (after_lost_.size() > kept_frames)
            after_lost_.pop_front();
        fields_end_ = std::max(0.0, *fields_end_ + (cut > 0.0 ? cut : lost.length));
    }
    decoded.time = *fields_end_;
    decoded.duration = own_length;
    decoded.index = std::llround(decoded.time * frames_per_second_);
    count_frame_given(decoded.time, own_length);
    return !raw_fields_sure_;
}

// The decoder gives the last anchor picture as it is emptied at the end, right after the frame given before it, also
// where the end of the file cut the B-frames shown between them, as in a file still being written: the anchor's
// temporal reference tells how many there were. Each lasts as long as the frame shown two before it, which follows the
// cadence of film that repeats a field in every other frame as well as a constant one.
double ZelReplayPipeline::cut_before_last_anchor(const AVFrame& frame)
{
    const bool anchor = frame.pict_type == AV_PICTURE_TYPE_I || frame.pict_type == AV_PICTURE_TYPE_P;
    if (!draining_ || !anchor || frame.pkt_dts != AV_NOPTS_VALUE || !anchor_sent_ || frame.pkt_pos < 0 ||
        frame.pkt_pos < anchor_sent_position_ || cut_fields_counted_ == generation_)
        return 0.0;
    cut_fields_counted_ = generation_;
    const int shown_before = frames_after_anchor(*anchor_sent_, anchor_before_).value_or(1) - 1;
    // Those that the end cut inside are not given either.
    const int cut = shown_before - b_frames_after_anchor_.second;
    if (cut <= 0 || fields_given_.size() < 2)
        return 0.0;
    return cadence_after_given(cut);
}

double ZelReplayPipeline::cadence_after_given(int count) const
{
    if (count <= 0 || fields_given_.size() < 2)
        return 0.0;
    std::array<double, 2> lengths = {};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& [start, end] = fields_given_[fields_given_.size() - 2 + i];
        lengths[i] = end - start;
    }
    double total = 0.0;
    for (int i = 0; i < count; ++i) {
        total += lengths[0];
        lengths = {lengths[1], lengths[0]};
    }
    return total;
}

// The parser counts the stamps by the packets that it reads, and the frames given follow each other, so that a picture
// that the stream lost, as one whose damaged start code merged it with the packet before or one taken whole, would
// place every frame after it early by the fields that it showed. Its group and temporal reference tell each picture's
// place among the frames shown: the places passed over are those lost, and each lasts as long as the picture shown two
// before it, or two after it, as the pictures sent tell, which keeps the cadence of film that repeats a field in every
// other frame as well as a constant one. An anchor picture lost leaves the decoder to make up the B-frames before it
// from the pictures before, and to give the anchor before them after those: it comes where the lost one would, so
// that the frames after it keep their places.
ZelReplayPipeline::LostPlaces ZelReplayPipeline::lost_before_given(const AVFrame& frame, bool first)
{
    // Far more frames than damage takes at one place: places that say so tell a damaged reference.
    constexpr int64_t most_lost = 8;
    const bool anchor = frame.pict_type == AV_PICTURE_TYPE_I || frame.pict_type == AV_PICTURE_TYPE_P;
    const std::optional<int64_t> place = shown_places_.place(frame.pkt_dts, anchor, AV_NOPTS_VALUE);
    const std::optional<int64_t> expected = std::exchange(next_place_, std::nullopt);
    const double gap_before = std::exchange(gap_before_given_, 0.0);
    if (first || !expected) {
        next_place_ = place ? std::optional(*place + 1) : std::nullopt;
        return {};
    }
    // A frame in the place of the one given last, after places passed over, tells that damage raised that one's
    // reference rather than took a picture: it comes where that one came, and the frames after it keep their places.
    if (place && *place + 1 == *expected && gap_before > 0.0) {
        next_place_ = *expected;
        return {.length = -gap_before};
    }
    // A B-frame is shown before the anchor picture that the decoder holds, sent before it: one shown after it tells
    // that the anchor shown between them was lost, where it directly follows the one held, or else that damage raised
    // its own reference.
    const std::optional<int64_t> held =
        anchor ? std::nullopt : shown_places_.place(frame.pkt_dts, true, AV_NOPTS_VALUE);
    const bool raised = place && held && *place > *held && (*expected != *held || *place != *held + 1);
    if (!place || *place < *expected || raised) {
        next_place_ = *expected + 1;
        if (!place || raised)
            return {};
        return {.taken = place_length(*expected, 1)};
    }
    next_place_ = *place + 1;
    const int64_t lost = *place - *expected;
    if (lost == 0 || lost > most_lost)
        return {};
    LostPlaces places;
    for (int64_t at = *expected; at < *place; ++at)
        places.length += place_length(at, int(at - *expected + 1));
    gap_before_given_ = places.length;
    return places;
}

std::optional<double> ZelReplayPipeline::shown_places_before(const AVFrame& frame) const
{
    const bool anchor = frame.pict_type == AV_PICTURE_TYPE_I || frame.pict_type == AV_PICTURE_TYPE_P;
    const std::optional<int64_t> place = shown_places_.place(frame.pkt_dts, anchor, AV_NOPTS_VALUE);
    const std::optional<int64_t> length = place ? shown_places_.length_before(*place) : std::nullopt;
    return length ? std::optional(double(*length) * av_q2d(stream_->time_base)) : std::nullopt;
}

double ZelReplayPipeline::place_length(int64_t place, int after_given) const
{
    const double tick = av_q2d(stream_->time_base);
    for (const int64_t neighbour : {place, place - 2, place + 2}) {
        if (const std::optional<int64_t> length = shown_places_.length_at(neighbour))
            return double(*length) * tick;
    }
    return cadence_after_given(after_given) - cadence_after_given(after_given - 1);
}
