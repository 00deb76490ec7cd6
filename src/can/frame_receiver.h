#pragma once

#include "base/ring_buffer.h"
#include "can/can_frame.h"

/// Gets the frames of a CAN or LIN interface.
class CanFrameReceiver {
public:
    virtual ~CanFrameReceiver() = default;

    /// Called on the real-time thread: copy the frame and return.
    virtual void put(const CanFrame& frame) = 0;
};

/// A receiver that queues the frames for one reading thread. When it is full it drops frames, and marks the next one
/// that it stores with `CANMSG_FLAG_SW_OVERRUN`.
class CanFrameFifo : public CanFrameReceiver {
public:
    /// All sizes count frames.
    CanFrameFifo(std::size_t initial, std::size_t growth, std::size_t maximum) : queue_(initial, growth, maximum) {}

    void put(const CanFrame& frame) override;
    /// Takes the oldest frame; false when there is none.
    virtual bool get(CanFrame& frame) { return queue_.pop(frame); }
    /// Discards everything. For the reading thread.
    virtual void flush() { queue_.flush(); }

    ZelChunkQueue<CanFrame>& queue() { return queue_; }
    const ZelChunkQueue<CanFrame>& queue() const { return queue_; }
    /// How many frames were ever dropped. Any thread.
    uint64_t lost_count() const { return lost_count_; }

private:
    ZelChunkQueue<CanFrame> queue_;
    std::atomic<uint64_t> lost_count_ = 0;
    bool has_gap_ = false;
};
