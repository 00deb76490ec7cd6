// Playing a file that its recorder is still writing, at the end of what the replay knows of it.

#include "simrec/video/replay_pipeline.h"

#include "platform/file_mark.h"
#include "simrec/video/bounded_input.h"

#include <chrono>

namespace {

/// How long after its recorder last wrote to the file playing waits for the B-frames before the anchor picture that it
/// has come to, as a recorder that writes in blocks leaves them in the next.
constexpr std::chrono::seconds writer_pause(2);

} // namespace

// A recorder writes an anchor picture before the B-frames shown ahead of it: where the file ends there, the decoder
// gives that anchor at the end after the frame before those B-frames. Once the file has been written since it was
// opened, the B-frames may be there: playing ends at the frame shown, so that the replay opened anew shows them
// before the anchor. While the recorder has only just written, it waits for them; a file that its recorder has left
// shows that anchor at its time.
ZelReplayPipeline::Unwritten ZelReplayPipeline::before_unwritten(const Decoded& next) const
{
    if (!opened_anew_when_written_ || !draining_ || shown_index_ < 0 ||
        (next.index <= shown_index_ + 1 && !placed_as_if_last(next)))
        return Unwritten::none;
    const std::pair<int64_t, int64_t> mark = platform::file_mark(path_);
    if (mark.first < 0)
        return Unwritten::none;
    if (mark == unopened_mark_)
        return Unwritten::none;
    if (mark != opened_mark_)
        return Unwritten::written;
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(mark.second)));
    // A time of writing ahead of the clock, as a file server's may be, tells nothing of a recorder still writing.
    const auto since = std::chrono::system_clock::now() - written;
    return since >= std::chrono::seconds(0) && since < writer_pause ? Unwritten::awaited : Unwritten::none;
}

// A file that stores only decoding stamps, as an AVI file, tells the place of the anchor picture that the decoder gives
// at the end only by counting on from the packets before it: it is placed as the frame after the one shown, although
// B-frames shown ahead of it, all of them or the last ones, may be still to be written.
bool ZelReplayPipeline::placed_as_if_last(const Decoded& next) const
{
    const AVFrame& frame = *next.frame;
    const bool anchor = frame.pict_type == AV_PICTURE_TYPE_I || frame.pict_type == AV_PICTURE_TYPE_P;
    return decoding_stamps_ && anchor && decoder_->has_b_frames > 0 && frame.pts == AV_NOPTS_VALUE &&
           frame.pkt_dts == AV_NOPTS_VALUE;
}

void ZelReplayPipeline::play_on_as_it_stands(std::pair<int64_t, int64_t> mark)
{
    worker_.run([this, mark] {
        unopened_mark_ = mark;
        return 0;
    });
    play();
}

void ZelReplayPipeline::keep_as_opened()
{
    opened_anew_when_written_ = false;
    worker_.run([this] {
        if (input_)
            av::keep_to_length(*input_, opened_mark_.first);
        return 0;
    });
}
