#include "can/providers/virtual_channel.h"

namespace {

constexpr std::size_t queue_block = 1024;

} // namespace

VirtualChannel::VirtualChannel(std::shared_ptr<VirtualBus> bus)
    : bus_(std::move(bus)), queue_(queue_capacity, queue_block, queue_capacity)
{
}

void VirtualChannel::join_bus()
{
    const std::scoped_lock lock(bus_->mutex);
    bus_->channels.push_back(this);
}

void VirtualChannel::leave_bus()
{
    const std::scoped_lock lock(bus_->mutex);
    std::erase(bus_->channels, this);
}

void VirtualChannel::deliver(const CanFrame& frame)
{
    queue_.put(frame);
    // The bus's lock orders this against the reader's look at an empty queue, so the flag needs no atomic exchange:
    // while it is raised the reader is awake or woken, and the frame costs no system call.
    if (!is_signalled_.load(std::memory_order_relaxed)) {
        is_signalled_.store(true, std::memory_order_relaxed);
        event_.set();
    }
}

std::size_t VirtualChannel::read(std::span<CanFrame> frames)
{
    ZelChunkQueue<CanFrame>& queue = queue_.queue();
    const std::size_t count = std::min(frames.size(), queue.count());
    queue.read(0, frames.first(count));
    queue.advance_head(count);
    // The reader asks to be woken only once it has found nothing, just before it waits. While it works on the frames
    // that it has, the sender queues more without a system call, and the next wait ends at once.
    if (count > 0 || frames.empty() || !is_signalled_.load(std::memory_order_relaxed))
        return count;

    // The signal goes first: a frame that comes after it is seen here, or finds the flag lowered and raises it again.
    event_.reset();
    bool has_more = false;
    {
        const std::scoped_lock lock(bus_->mutex);
        has_more = !queue.is_empty();
        if (!has_more)
            is_signalled_.store(false, std::memory_order_relaxed);
    }
    if (has_more)
        event_.set();
    return count;
}

VirtualCanChannel::VirtualCanChannel(std::shared_ptr<VirtualBus> bus) : VirtualChannel(std::move(bus))
{
    join_bus();
}

VirtualCanChannel::~VirtualCanChannel()
{
    leave_bus();
}

CanHwStatus VirtualCanChannel::write(const CanFrame& frame)
{
    CanFrame on_bus = frame;
    on_bus.flags &= ~(CANMSG_FLAG_TXACK | CANMSG_FLAG_ONE_SHOT);

    const std::scoped_lock lock(bus().mutex);
    on_bus.set_time_us(can_time_now_us());
    for (VirtualChannel* channel : bus().channels) {
        if (channel != this)
            channel->deliver(on_bus);
    }
    if (frame.has_flag(CANMSG_FLAG_TXACK)) {
        on_bus.flags |= CANMSG_FLAG_TXACK;
        deliver(on_bus);
    }
    return CanHwStatus::Success;
}
