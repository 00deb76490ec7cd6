#pragma once

#include "can/can_frame.h"
#include "platform/descriptor.h"

/// The outcome of an operation on a hardware channel.
enum class CanHwStatus {
    Success,
    NoMessage,
    ErrorTxQueueFull,
    ErrorBusOff,
    ErrorInvalidFrame,
    ErrorNotSupported,
    ErrorChannelNotFound,
    ErrorChannelDown,
    ErrorDriver,
    ErrorHardwareBusy,
};

const char* can_status_name(CanHwStatus status);

/// The values of the signal "Statistic.BusStatus".
enum class CanBusStatus { bus_off = 0, passive = 1, warning = 2, active = 3 };

struct CanControllerState {
    CanBusStatus status = CanBusStatus::active;
    int tx_errors = 0;
    int rx_errors = 0;
    bool frames_lost = false; ///< received frames were dropped since the channel opened
};

/// An open CAN or LIN channel; deleting it closes it. One thread at a time writes, and one reads.
class CANhwChannel {
public:
    virtual ~CANhwChannel() = default;

    /// Sends at once. A frame with `CANMSG_FLAG_TXACK` is received back with that flag. On LIN a frame with
    /// `CANMSG_FLAG_LIN_HEADER` is a header for the nodes to answer.
    virtual CanHwStatus write(const CanFrame& frame) = 0;
    /// Fills the start of `frames` with received frames, stamped with measurement time, and answers their number.
    virtual std::size_t read(std::span<CanFrame> frames) = 0;
    /// Readable while there are frames to read, and perhaps until a read finds none; `platform::no_handle` for a
    /// channel that has to be polled.
    virtual platform::Handle notification_handle() const = 0;

    /// For the reading thread.
    virtual CanControllerState controller_state() const { return {}; }

    /// LIN: has the channel answer the headers of the frame's identifier with its data. With `CANMSG_FLAG_ONE_SHOT`
    /// it answers once, and with no data it stops answering.
    virtual CanHwStatus set_lin_response(const CanFrame& /*frame*/) { return CanHwStatus::ErrorNotSupported; }
    /// Asks for a notification every millisecond.
    virtual CanHwStatus enable_timer_events(bool /*on*/) { return CanHwStatus::ErrorNotSupported; }
    /// Hands a command block to the driver; -1 when it takes none.
    virtual int driver_send_block(int /*kind*/, std::span<const uint8_t> /*data*/) { return -1; }
};

/// The measurement time in microseconds, as channels stamp it on frames.
int64_t can_time_now_us();
