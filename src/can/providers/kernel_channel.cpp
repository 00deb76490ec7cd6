#include "can/providers/kernel_channel.h"

using platform::CanSocketEvent;
using platform::CanSocketFrame;
using platform::CanSocketStatus;

namespace {

/// More than a device's transmit queue holds.
constexpr std::size_t most_unwanted_echoes = 1024;

struct FlagMember {
    uint32_t flag;
    bool CanSocketFrame::*member;
};

constexpr std::array flag_members{
    FlagMember{CANMSG_FLAG_EXT_ID, &CanSocketFrame::extended},
    FlagMember{CANMSG_FLAG_REMOTE, &CanSocketFrame::remote},
    FlagMember{CANMSG_FLAG_FDF, &CanSocketFrame::fd},
    FlagMember{CANMSG_FLAG_BRS, &CanSocketFrame::bitrate_switch},
    FlagMember{CANMSG_FLAG_ESI, &CanSocketFrame::error_state},
};

CanSocketFrame to_socket_frame(const CanFrame& frame)
{
    CanSocketFrame converted{.id = frame.id, .length = frame.dlc, .data = frame.data};
    for (const auto& [flag, member] : flag_members)
        converted.*member = frame.has_flag(flag);
    return converted;
}

CanFrame to_can_frame(const CanSocketFrame& frame)
{
    CanFrame converted{.id = frame.id, .dlc = frame.length, .data = frame.data};
    for (const auto& [flag, member] : flag_members)
        converted.flags |= frame.*member ? flag : 0;
    return converted;
}

CanBusStatus to_bus_status(CanSocketEvent::State state)
{
    switch (state) {
    case CanSocketEvent::State::warning: return CanBusStatus::warning;
    case CanSocketEvent::State::passive: return CanBusStatus::passive;
    case CanSocketEvent::State::bus_off: return CanBusStatus::bus_off;
    case CanSocketEvent::State::active: break;
    }
    return CanBusStatus::active;
}

} // namespace

KernelCanChannel::KernelCanChannel(platform::CanSocket socket) : socket_(std::move(socket))
{
    unwanted_echoes_.reserve(most_unwanted_echoes);
}

CanHwStatus KernelCanChannel::status_of(CanSocketStatus status)
{
    switch (status) {
    case CanSocketStatus::ok: return CanHwStatus::Success;
    case CanSocketStatus::no_device: return CanHwStatus::ErrorChannelNotFound;
    case CanSocketStatus::device_down: return CanHwStatus::ErrorChannelDown;
    case CanSocketStatus::not_supported: return CanHwStatus::ErrorNotSupported;
    case CanSocketStatus::queue_full: return CanHwStatus::ErrorTxQueueFull;
    case CanSocketStatus::invalid_frame: return CanHwStatus::ErrorInvalidFrame;
    case CanSocketStatus::failed: break;
    }
    return CanHwStatus::ErrorDriver;
}

CanHwStatus KernelCanChannel::write(const CanFrame& frame)
{
    if (frame.has_flag(CANMSG_FLAG_ERROR))
        return CanHwStatus::ErrorNotSupported;

    const CanSocketFrame converted = to_socket_frame(frame);
    // Locked before writing, since the echo can arrive at once.
    const std::scoped_lock lock(echo_mutex_);
    const CanSocketStatus status = socket_.write(converted);
    if (status == CanSocketStatus::ok && !frame.has_flag(CANMSG_FLAG_TXACK)) {
        if (unwanted_echoes_.size() == most_unwanted_echoes)
            unwanted_echoes_.erase(unwanted_echoes_.begin());
        unwanted_echoes_.push_back(converted);
    }
    return status_of(status);
}

std::size_t KernelCanChannel::read(std::span<CanFrame> frames)
{
    // The socket hears nothing when a device that was taken down comes up again, so the device itself is asked: a
    // quiet bus must not stay bus-off.
    if (device_down_ && socket_.is_device_running())
        come_back();
    std::size_t count = 0;
    for (std::size_t events_read = 0; events_read < frames.size();) {
        const std::span<const CanSocketEvent> events = socket_.read_batch(frames.size() - events_read);
        if (events.empty())
            break;
        // The frames of one system call share a reading of the clock.
        const int64_t now_us = can_time_now_us();
        std::size_t taken = 0;
        bool state_changed = false;
        for (const CanSocketEvent& event : events) {
            ++taken;
            if (const std::optional<CanFrame> frame = take(event, now_us)) {
                frames[count++] = *frame;
            } else if (event.state) {
                state_changed = true;
                break; // lets the interface see every change of state
            }
        }
        socket_.consume(taken);
        events_read += taken;
        if (state_changed)
            break;
    }
    return count;
}

std::optional<CanFrame> KernelCanChannel::take(const CanSocketEvent& event, int64_t now_us)
{
    note_controller(event);
    const bool is_own = event.kind == CanSocketEvent::Kind::own_frame;
    if (event.kind == CanSocketEvent::Kind::controller || (is_own && is_unwanted_echo(event.frame)))
        return std::nullopt;

    CanFrame frame = to_can_frame(event.frame);
    if (is_own)
        frame.flags |= CANMSG_FLAG_TXACK;
    if (event.kind == CanSocketEvent::Kind::bus_error)
        frame.flags |= CANMSG_FLAG_ERROR;
    else if (state_.status == CanBusStatus::bus_off)
        come_back(); // a device that was taken down and up again does not report it
    frame.flags |= std::exchange(overrun_flags_, 0);
    frame.set_time_us(now_us - event.age_us);
    return frame;
}

void KernelCanChannel::come_back()
{
    state_ = {.frames_lost = state_.frames_lost};
    device_down_ = false;
}

void KernelCanChannel::note_controller(const CanSocketEvent& event)
{
    if (event.state) {
        state_.status = to_bus_status(*event.state);
        device_down_ = event.device_down;
    }
    if (event.error_counters) {
        state_.tx_errors = event.error_counters->transmit;
        state_.rx_errors = event.error_counters->receive;
    }
    if (event.controller_overrun)
        overrun_flags_ |= CANMSG_FLAG_HW_OVERRUN;
    if (event.queue_overrun)
        overrun_flags_ |= CANMSG_FLAG_SW_OVERRUN;
    // The next frame carries the flags, but after a burst that overflowed the queue there may be none for long.
    state_.frames_lost = state_.frames_lost || event.controller_overrun || event.queue_overrun;
}

bool KernelCanChannel::is_unwanted_echo(const CanSocketFrame& frame)
{
    const std::scoped_lock lock(echo_mutex_);
    const auto found = std::ranges::find(unwanted_echoes_, frame);
    if (found == unwanted_echoes_.end())
        return false;
    unwanted_echoes_.erase(found);
    return true;
}
