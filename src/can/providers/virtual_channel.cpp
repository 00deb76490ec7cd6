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
    wake_reader();
}

void VirtualChannel::wake_reader()
{
    if (!is_signalled_.exchange(true))
        event_.set();
}

std::size_t VirtualChannel::read(std::span<CanFrame> frames)
{
    std::size_t count = 0;
    while (count < frames.size() && queue_.get(frames[count]))
        ++count;

    // A writer that has raised the flag but not yet set the event keeps the flag; its signal is taken next time.
    if (count < frames.size() && is_signalled_ && event_.reset()) {
        is_signalled_ = false;
        if (!queue_.queue().is_empty())
            wake_reader();
    }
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
