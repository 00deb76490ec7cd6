// Opening a file at a frame other than its first, as when a file that its recorder is still writing is opened anew
// at the frame shown.

#include "simrec/video/replay_pipeline.h"

#include <utility>

// The first frame is decoded as at every opening, so that the frames are counted and placed from it; a seek then goes
// on to the frame wanted. What is shown and reported is that frame alone.
bool ZelReplayPipeline::open_at(double at)
{
    if (!(at > 0.0))
        return seek_to(start_pts_);
    passing_first_ = true;
    const bool first = seek_to(start_pts_);
    passing_first_ = false;
    return first && seek_to(stamp_at(at));
}
