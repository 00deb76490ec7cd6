#pragma once

#include "can/frame_receiver.h"
#include "can/providers/hw_channel.h"
#include "platform/event.h"

#include <memory>
#include <mutex>
#include <vector>

class VirtualChannel;

/// A bus inside the program. Its lock orders the frames, so that every channel sees the same sequence.
struct VirtualBus {
    std::mutex mutex;
    std::vector<VirtualChannel*> channels;
};

/// A node on a virtual bus, with its receive queue.
class VirtualChannel : public CANhwChannel {
public:
    static constexpr std::size_t queue_capacity = 65'536;

    std::size_t read(std::span<CanFrame> frames) override;
    platform::Handle notification_handle() const override { return event_.handle(); }

    /// Queues a frame for the reader and wakes it. The caller holds the bus's lock.
    void deliver(const CanFrame& frame);

protected:
    explicit VirtualChannel(std::shared_ptr<VirtualBus> bus);

    VirtualBus& bus() const { return *bus_; }
    /// A derived class joins once it is constructed, and leaves before it is taken apart.
    void join_bus();
    void leave_bus();

private:
    const std::shared_ptr<VirtualBus> bus_;
    CanFrameFifo queue_;
    ZelEvent event_;
    std::atomic<bool> is_signalled_ = false; ///< the event is set; changed under the bus's lock
};

/// Delivers each frame at once to all other channels of its bus.
class VirtualCanChannel final : public VirtualChannel {
public:
    explicit VirtualCanChannel(std::shared_ptr<VirtualBus> bus);
    ~VirtualCanChannel() override;

    CanHwStatus write(const CanFrame& frame) override;
};
