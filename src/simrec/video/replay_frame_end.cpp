// Where the frame that a seek lands in ends. A frame placed by its own stamp lasts up to the next frame shown, whatever
// length the demuxer gives it; the stamps of the packets already sent to the decoder mostly tell where that one begins,
// as the decoder holds several frames after the one that it gives. Where they cannot, the next frame is decoded.
//
// Either way the frame after the one shown is decoded before a step right after the seek shows it. Told by the stamps,
// it is decoded by the worker once the seek has handed the frame shown over and returned, so that the seek does not
// wait for it; a step that comes first waits for it, or decodes it itself.

#include "simrec/video/replay_pipeline.h"

std::optional<double> ZelReplayPipeline::end_by_sent_stamps(const Decoded& decoded) const
{
    // Stamps that are counted, placed by order or made up, stamps that repeat where recordings were joined, and the
    // end of the file, after which no packet follows the last one's stamps, leave it to the next frame.
    if (!decoded.own_pts || unstamped_ || decoding_stamps_ || ranks_ || stamps_joined_ || draining_ || emptying_ ||
        made_up_stamps_ || raw_mpeg_ || (input_->iformat->flags & AVFMT_NOTIMESTAMPS))
        return std::nullopt;
    const std::optional<int64_t> end = sent_stamps_.end_after(decoded.frame->pts);
    if (!end)
        return std::nullopt;
    return time_of(*end);
}

void ZelReplayPipeline::decode_ahead()
{
    if (!std::exchange(ended_by_stamps_, false) || next_ || !after_shown_)
        return;
    next_ = decode_next();
    // Where no frame follows, the frame shown stays the one that the seek left, as where it had decoded on first.
    if (!next_)
        after_shown_ = true;
}
