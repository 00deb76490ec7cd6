/*
 * Hands frames to the queue, where a failed push leaves the overrun mark pending until a marked
 * frame gets in.
 */
#include "can/frame_receiver.h"

void CanFrameFifo::put(const CanFrame& frame)
{
    if (has_gap_) {
        CanFrame marked = frame;
        marked.flags |= CANMSG_FLAG_SW_OVERRUN;
        has_gap_ = queue_.push(marked) != 0;
    } else {
        has_gap_ = queue_.push(frame) != 0;
    }
    if (has_gap_)
        ++lost_count_;
}
