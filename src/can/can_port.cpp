#include "can/can_port.h"

#include "can/can_if.h"
#include "can/statistics.h"

namespace {

constexpr std::size_t batch_size = 256;

/// The flags that a sender chooses; the others tell of a frame's reception.
constexpr uint32_t common_flags =
    CANMSG_FLAG_WAKEUP | CANMSG_FLAG_ERROR | CANMSG_FLAG_TXACK | CANMSG_FLAG_ONE_SHOT | CANMSG_FLAG_REMOTE;
constexpr uint32_t fd_flags = CANMSG_FLAG_FDF | CANMSG_FLAG_BRS | CANMSG_FLAG_ESI;

constexpr const char* identifier_out_of_range = QT_TRANSLATE_NOOP("CanPort", "the identifier is out of range");
constexpr const char* too_long = QT_TRANSLATE_NOOP("CanPort", "it has too many data bytes");
constexpr const char* fd_not_enabled = QT_TRANSLATE_NOOP("CanPort", "CAN FD is not enabled");

void clear_data_from(CanFrame& frame, std::size_t length)
{
    std::fill(frame.data.begin() + length, frame.data.end(), 0);
}

} // namespace

CanPort::CanPort(const ZelCanIf& owner, CanStatistics& statistics)
    : owner_(owner), statistics_(statistics), batch_(batch_size)
{
}

void CanPort::open(std::unique_ptr<CANhwChannel> channel)
{
    const std::scoped_lock lock(mutex_);
    channel_ = std::move(channel);
    is_open_ = channel_ != nullptr;
    is_reading_ = false;
    reported_reasons_.clear();
}

void CanPort::close()
{
    open(nullptr);
}

std::span<CanFrame> CanPort::read()
{
    last_read_ = channel_->read(batch_);
    return {batch_.data(), last_read_};
}

CanHwStatus CanPort::transmit(CanFrame& frame, FullQueue full_queue)
{
    return hand_over(frame, &CANhwChannel::write, full_queue, Counting::sent);
}

int CanPort::set_lin_response(CanFrame frame)
{
    const CanHwStatus status = hand_over(frame, &CANhwChannel::set_lin_response, FullQueue::reported, Counting::none);
    return status == CanHwStatus::Success ? 0 : -1;
}

int CanPort::driver_send_block(int kind, std::span<const uint8_t> data)
{
    const std::scoped_lock lock(mutex_);
    return channel_ ? channel_->driver_send_block(kind, data) : -1;
}

CanHwStatus CanPort::hand_over(CanFrame& frame, Operation operation, FullQueue full_queue, Counting counting)
{
    if (!is_open_)
        return CanHwStatus::ErrorChannelDown;
    if (!owner_.may_transmit()) {
        owner_.log_warning(tr("Transmission of CAN packets not allowed"));
        return CanHwStatus::ErrorNotSupported;
    }

    // Shaping reads the owner's settings and counting the statistics, which a measurement's start replaces: both
    // happen under the lock that the close and the open take, so that no sender still at them when a measurement
    // stops sees the next one's start.
    std::unique_lock lock(mutex_);
    if (!channel_)
        return CanHwStatus::ErrorChannelDown;
    const char* fault = owner_.is_lin() ? shape_lin_frame(frame) : shape_can_frame(frame);
    CanHwStatus status = CanHwStatus::ErrorInvalidFrame;
    if (!fault) {
        status = (*channel_.*operation)(frame);
        // What comes back is counted then.
        if (status == CanHwStatus::Success && counting == Counting::sent &&
            !frame.has_flag(CANMSG_FLAG_TXACK | CANMSG_FLAG_LIN_HEADER))
            statistics_.count_sent(frame);
    }
    lock.unlock();

    const bool is_expected = status == CanHwStatus::ErrorTxQueueFull && full_queue == FullQueue::expected;
    if (fault)
        report_once(frame, fault);
    else if (status != CanHwStatus::Success && !is_expected)
        report_once(frame, can_status_name(status));
    return status;
}

const char* CanPort::shape_can_frame(CanFrame& frame) const
{
    if (frame.has_flag(CANMSG_FLAG_ERROR)) {
        frame = {.flags = CANMSG_FLAG_ERROR | (frame.flags & CANMSG_FLAG_TXACK)};
        return nullptr;
    }
    frame.set_key(frame.key());
    frame.flags &= common_flags | fd_flags | CANMSG_FLAG_EXT_ID;
    if (frame.id > (frame.is_extended() ? CAN_MAX_EXT_ID : CAN_MAX_STD_ID))
        return identifier_out_of_range;

    const bool is_remote = frame.has_flag(CANMSG_FLAG_REMOTE); // which CAN FD does not have
    if (frame.dlc > (is_remote ? CAN_MAX_CLASSIC_LENGTH : CAN_MAX_FD_LENGTH))
        return too_long;
    clear_data_from(frame, is_remote ? 0 : frame.dlc);
    if (is_remote || (!frame.has_flag(CANMSG_FLAG_FDF) && frame.dlc <= CAN_MAX_CLASSIC_LENGTH)) {
        frame.flags &= ~fd_flags;
        return nullptr;
    }

    if (!owner_.is_canfd_enabled())
        return fd_not_enabled;
    frame.flags |= CANMSG_FLAG_FDF;
    frame.dlc = can_fd_length_of_code(can_fd_code_of_length(frame.dlc));
    return nullptr;
}

const char* CanPort::shape_lin_frame(CanFrame& frame)
{
    frame.flags &= common_flags | CANMSG_FLAG_LIN_HEADER;
    if (frame.has_flag(CANMSG_FLAG_WAKEUP | CANMSG_FLAG_ERROR)) {
        frame.clear();
    } else if (frame.has_flag(CANMSG_FLAG_REMOTE | CANMSG_FLAG_LIN_HEADER) || frame.dlc == 0) {
        frame.flags = (frame.flags & ~CANMSG_FLAG_REMOTE) | CANMSG_FLAG_LIN_HEADER;
        frame.dlc = 0;
    }
    if (frame.id > LIN_MAX_ID)
        return identifier_out_of_range;
    if (frame.dlc > CAN_MAX_CLASSIC_LENGTH)
        return too_long;
    clear_data_from(frame, frame.dlc);
    return nullptr;
}

void CanPort::report_once(const CanFrame& frame, const char* reason)
{
    {
        const std::scoped_lock lock(mutex_);
        if (std::ranges::find(reported_reasons_, reason) != reported_reasons_.end())
            return;
        reported_reasons_.push_back(reason);
    }
    owner_.log_warning(tr("Unable to send message %1: %2. Further failures of this kind are not reported.")
                           .arg(QString::fromStdString(frame.id_text()), tr(reason)));
}
