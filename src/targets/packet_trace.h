#pragma once

#include "base/packet_source.h"
#include "base/timestamp.h"

#include <memory>
#include <mutex>

/// The packet channel of a target: rows from any thread, one at a time, numbered in column 0 from 1 on at each start.
class PacketTrace {
public:
    /// The format outlives the trace.
    PacketTrace(std::string name, const ZelPacketFormat& format)
        : packet_(std::make_unique<ZelPacket>(format)),
          source_(std::make_unique<ZelPacketSource>(std::move(name), format))
    {
    }

    ZelPacketSource* source() const { return source_.get(); }
    /// The next row is number 1.
    void restart()
    {
        const std::scoped_lock lock(mutex_);
        counter_ = 0;
    }
    /// Fills the next row with `fill(ZelPacket&)` and hands it to the listeners.
    template <class Fill>
    void add_row(ZelTimestamp time, Fill fill)
    {
        const std::scoped_lock lock(mutex_);
        packet_->reset();
        packet_->set_time(uint32_t(time.to_milliseconds()));
        packet_->set_uint(0, ++counter_);
        fill(*packet_);
        source_->notify(*packet_);
    }

private:
    std::mutex mutex_;
    uint32_t counter_ = 0;
    std::unique_ptr<ZelPacket> packet_;
    std::unique_ptr<ZelPacketSource> source_;
};
