// Frames whose stamps were damaged, as by bytes overwritten in the header of a transport stream's packet: such a frame
// would stand hours after its neighbours, and playback would wait for it.

#include "simrec/video/replay_pipeline.h"

#include <cmath>

namespace {

/// A frame's stamp that leaps further than this ahead of the frame before it is looked at with the frame after it.
constexpr double longest_leap = 1.0;
/// In a stream whose frames keep the stamps of their own packets, a frame further than this many frame periods after
/// the one before, or one not after it, is looked at with the frame after it.
constexpr double longest_frame_step = 1.5;
/// The most frames in a row that are left out for their stamps before the next one is taken as it stands.
constexpr int longest_broken_run = 4;

/// The length that the file as a whole states, where it states one. It may be longer than its video stream's: an MP4
/// track states its length in decoding time, which ends before a last frame that a B-frame's delay holds back.
std::optional<double> file_length(const AVFormatContext& input)
{
    if (input.duration != AV_NOPTS_VALUE && input.duration > 0)
        return double(input.duration) / AV_TIME_BASE;
    return std::nullopt;
}

} // namespace

// A frame stamped beyond the length that the file states, leaping ahead of the frame before it, is looked at with the
// frame after it. A leap that the next frame keeps is a gap in the recording, in a file that grew since it was opened;
// one that the next frame falls back from, to between the two, is the damaged stamp of a single frame, which is left
// out, as is one that no frame follows and that lies beyond the length that the file as a whole states as well, which
// no gap explains either. Other leaps, as over frames that do not decode, are not looked at: the frame after them is
// not read ahead.
//
// In a transport stream, whose frames keep the stamps of their own packets, a stamp broken within the file's length is
// looked at alike: a frame that comes more than a frame and a half after the one before, or not after it, while the
// next frame goes on from the one before and comes before it, is that of a single frame whose stamp was damaged, as
// one of all ones is in a recording whose stamps wrap at the end of the 33-bit clock. Where the next frame comes after
// it, as after frames lost or where two recordings were joined, both stand. The first frame of a seek is looked at with
// the seek's target in place of a frame before it.
std::optional<ZelReplayPipeline::Decoded> ZelReplayPipeline::decode_next()
{
    std::optional<Decoded> decoded = after_leap_ ? std::exchange(after_leap_, std::nullopt) : decode_frame();
    // The frame read ahead in the place of one left out is looked at in turn where it too leaps beyond the file's
    // length, as where the damage took the stamps of two pictures in a row.
    // So is one in the place of a frame left out for falling back, that falls back as well, as where the damage zeroed
    // the stamps of two pictures in a row.
    for (int looked = std::exchange(looked_before_cut_, 0); decoded && looked < longest_broken_run; ++looked) {
        const bool broken = broken_stamp(*decoded, looked > 0 && !falls_back(*decoded));
        // The frame after it was not read, the read ended for a task: it is looked at again once the task has run.
        if (reads_cut_ && !after_leap_) {
            after_leap_ = std::move(decoded);
            looked_before_cut_ = looked;
            return std::nullopt;
        }
        if (!broken)
            break;
        decoded = std::exchange(after_leap_, std::nullopt);
    }
    // Run out, as at the end of a file that may grow since: a seek to the frame shown seeks it anew.
    if (decoded)
        last_decoded_time_ = decoded->time;
    else if (!reads_cut_)
        after_shown_ = false;
    return decoded;
}

bool ZelReplayPipeline::broken_stamp(const Decoded& decoded, bool beyond_only)
{
    const std::optional<double> end = stated_length();
    if (!unstamped_ && last_decoded_time_ && end && decoded.time > *end + longest_leap &&
        decoded.time > *last_decoded_time_ + longest_leap) {
        after_leap_ = decode_frame();
        // Nor does the end of the file keep it, where the damaged stamp is that of the last picture.
        const std::optional<double> whole = file_length(*input_);
        return after_leap_ ? after_leap_->time > *last_decoded_time_ && after_leap_->time + longest_leap < decoded.time
                           : !whole || decoded.time > *whole + longest_leap;
    }
    if (beyond_only)
        return false;
    const bool out_of_step =
        last_decoded_time_ && (decoded.time <= *last_decoded_time_ ||
                               decoded.time > *last_decoded_time_ + longest_frame_step / frames_per_second_);
    const bool zeroed = own_unit_stamps() && last_decoded_time_ && zeroed_after_wrap(decoded, *last_decoded_time_);
    if (own_unit_stamps() && (out_of_step || zeroed)) {
        after_leap_ = decode_frame();
        const double before = *last_decoded_time_;
        // The last picture of the file has no frame after it to tell: one whose stamp reads as the wrap off the
        // frames' steps, or falls back more than a second, broke as well, as no stamp that the recorder wrote does.
        if (!after_leap_)
            return !reads_cut_ && (zeroed || decoded.time < before - longest_leap);
        // One that reads as the wrap broke also where the next frame goes on from it and from the frame before.
        if (zeroed && after_leap_->time > decoded.time && after_leap_->time > before)
            return true;
        // A frame that falls back, where the next one goes on from neither, is damaged too: the next one is looked
        // at in turn.
        if (decoded.time <= before && after_leap_->time <= decoded.time)
            return true;
        return after_leap_->time > before && (decoded.time <= before || after_leap_->time < decoded.time);
    }
    if (own_unit_stamps() && !last_decoded_time_ && skip_before_ != AV_NOPTS_VALUE) {
        // The first frame of a seek has none before it: the target tells instead, which lies at most a group of
        // frames after the key frame landed on.
        const double target = time_of(skip_before_);
        const bool fallen = decoded.time < target - longest_leap;
        if (fallen || decoded.time > target + longest_frame_step / frames_per_second_) {
            after_leap_ = decode_frame();
            // A next frame that falls back further than a second before the target holds the broken stamp itself,
            // as one zeroed: the first frame, as where the demuxer landed a little late, keeps its own.
            return after_leap_ &&
                   (fallen ? after_leap_->time > decoded.time + longest_leap
                           : after_leap_->time < decoded.time && after_leap_->time >= target - longest_leap);
        }
    }
    return false;
}

// A stamp zeroed shortly after the 33-bit clock of a transport stream wrapped reads as the moment of the wrap, which
// lies among the frames' times, up to a frame before the damaged frame's own: it is looked at with the frame after it
// where it lies off the steps of the frames' rate from the frame before, as no stamp that the recorder wrote does.
bool ZelReplayPipeline::zeroed_after_wrap(const Decoded& decoded, double before) const
{
    const int64_t pts = decoded.frame->pts;
    if (stream_->pts_wrap_bits != 33 || pts == AV_NOPTS_VALUE || frames_per_second_ <= 0)
        return false;
    const double tick = av_q2d(stream_->time_base);
    const double period = 1.0 / frames_per_second_ / tick;
    const double ticks = (decoded.time - before) / tick;
    // Only a stamp at or after the frame before, to the nearest step.
    return std::round(ticks / period) >= 0 && ::zeroed_after_wrap(pts, ticks, period);
}

bool ZelReplayPipeline::falls_back(const Decoded& decoded) const
{
    return own_unit_stamps() && last_decoded_time_ && decoded.time <= *last_decoded_time_;
}

bool ZelReplayPipeline::own_unit_stamps() const
{
    return !unstamped_ && (parsed_stamps_ || hevc_) && program_stream_video_ == 0 &&
           std::string_view(input_->iformat->name) == "mpegts";
}

std::optional<double> ZelReplayPipeline::stated_length() const
{
    if (stream_->duration != AV_NOPTS_VALUE && stream_->duration > 0)
        return double(stream_->duration) * av_q2d(stream_->time_base);
    if (input_->duration != AV_NOPTS_VALUE && input_->duration > 0)
        return double(input_->duration) / AV_TIME_BASE;
    return std::nullopt;
}

void ZelReplayPipeline::forget_stamp_outlier()
{
    after_leap_.reset();
    looked_before_cut_ = 0;
    last_decoded_time_.reset();
}
