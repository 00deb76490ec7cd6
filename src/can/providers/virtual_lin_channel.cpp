#include "can/providers/virtual_lin_channel.h"

#include "can/lin/lin_checksum.h"

namespace {

/// The answers to one header, as they add up on the wire, where a 0 bit wins.
struct Wire {
    CanFrame& frame;
    int sender_count = 0;
    uint8_t checksum = 0xff;

    void add(const CanFrame& response, uint8_t response_checksum)
    {
        for (std::size_t i = 0; i < response.dlc; ++i)
            frame.data[i] = i < frame.dlc ? frame.data[i] & response.data[i] : response.data[i];
        frame.dlc = std::max(frame.dlc, response.dlc);
        checksum &= response_checksum;
        ++sender_count;
    }
};

} // namespace

VirtualLinChannel::VirtualLinChannel(std::shared_ptr<VirtualBus> bus, const CanSettings& settings)
    : VirtualChannel(std::move(bus)), is_master_(settings.lin_master),
      enhanced_ids_(settings.enhanced_checksum ? settings.enhanced_checksum_ids : 0)
{
    join_bus();
}

VirtualLinChannel::~VirtualLinChannel()
{
    leave_bus();
}

uint8_t VirtualLinChannel::checksum_of(const CanFrame& frame) const
{
    return lin_checksum(frame.id, frame.payload(), enhanced_ids_[frame.id]);
}

CanHwStatus VirtualLinChannel::set_lin_response(const CanFrame& frame)
{
    if (frame.id > LIN_MAX_ID || frame.dlc > CAN_MAX_CLASSIC_LENGTH)
        return CanHwStatus::ErrorInvalidFrame;
    const std::scoped_lock lock(bus().mutex);
    responses_[frame.id] = frame;
    return CanHwStatus::Success;
}

CanHwStatus VirtualLinChannel::write(const CanFrame& frame)
{
    if (frame.id > LIN_MAX_ID || frame.dlc > CAN_MAX_CLASSIC_LENGTH)
        return CanHwStatus::ErrorInvalidFrame;
    if (!is_master_ && !frame.has_flag(CANMSG_FLAG_WAKEUP))
        return CanHwStatus::ErrorNotSupported;

    const std::scoped_lock lock(bus().mutex);
    CanFrame on_bus{.flags = frame.flags & (CANMSG_FLAG_WAKEUP | CANMSG_FLAG_ERROR)};
    on_bus.set_time_us(can_time_now_us());
    if (on_bus.flags != 0)
        broadcast(frame, on_bus);
    else
        transfer(frame, on_bus);
    return CanHwStatus::Success;
}

void VirtualLinChannel::broadcast(const CanFrame& request, const CanFrame& on_bus)
{
    for (VirtualChannel* channel : bus().channels) {
        CanFrame received = on_bus;
        if (channel == this)
            received.flags |= CANMSG_FLAG_TXACK;
        if (channel != this || request.has_flag(CANMSG_FLAG_TXACK))
            channel->deliver(received);
    }
}

void VirtualLinChannel::transfer(const CanFrame& request, CanFrame on_bus)
{
    const bool brings_data = !request.has_flag(CANMSG_FLAG_LIN_HEADER);
    const auto response_of = [&](VirtualLinChannel& channel) -> const CanFrame& {
        return &channel == this && brings_data ? request : channel.responses_[request.id];
    };

    on_bus.id = request.id;
    Wire wire{on_bus};
    for (VirtualChannel* channel : bus().channels) {
        if (const CanFrame& response = response_of(as_lin(channel)); response.dlc > 0)
            wire.add(response, as_lin(channel).checksum_of(response));
    }

    for (VirtualChannel* node : bus().channels) {
        VirtualLinChannel& channel = as_lin(node);
        const CanFrame& response = response_of(channel);
        CanFrame received = on_bus;
        if (wire.sender_count == 0)
            received.flags |= CANMSG_FLAG_LIN_HEADER;
        else if (wire.sender_count > 1 || channel.checksum_of(on_bus) != wire.checksum)
            received.flags |= CANMSG_FLAG_LIN_CHECKSUM;
        if (response.dlc > 0)
            received.flags |= CANMSG_FLAG_TXACK;

        if (&response != &request || request.has_flag(CANMSG_FLAG_TXACK))
            channel.deliver(received);
        if (&response != &request && response.has_flag(CANMSG_FLAG_ONE_SHOT) && wire.sender_count == 1)
            channel.responses_[request.id] = {};
    }
}
