#pragma once

#include "can/providers/hw_channel.h"
#include "platform/can_socket.h"

#include <mutex>
#include <optional>
#include <vector>

/// A channel on one of the kernel's CAN network devices. The system sets its bit rate.
class KernelCanChannel final : public CANhwChannel {
public:
    explicit KernelCanChannel(platform::CanSocket socket);

    static CanHwStatus status_of(platform::CanSocketStatus status);

    CanHwStatus write(const CanFrame& frame) override;
    std::size_t read(std::span<CanFrame> frames) override;
    platform::Handle notification_handle() const override { return socket_.handle(); }
    CanControllerState controller_state() const override { return state_; }

    /// Takes in what the socket has read, and answers the frame to deliver for it, if any, stamped with the time of
    /// the reading less the event's age.
    std::optional<CanFrame> take(const platform::CanSocketEvent& event, int64_t now_us = can_time_now_us());

private:
    void note_controller(const platform::CanSocketEvent& event);
    /// The controller is active again, with its error counters cleared.
    void come_back();
    bool is_unwanted_echo(const platform::CanSocketFrame& frame);

    platform::CanSocket socket_;
    CanControllerState state_;
    bool device_down_ = false;   ///< the bus-off state came from the device being taken down
    uint32_t overrun_flags_ = 0; ///< for the next frame

    /// The socket reads back every frame it sent; these were sent without asking for that.
    std::vector<platform::CanSocketFrame> unwanted_echoes_;
    std::mutex echo_mutex_;
};
