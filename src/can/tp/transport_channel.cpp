#include "can/tp/transport_channel.h"

using namespace std::chrono_literals;

namespace {

constexpr TransportTime retry_interval = 1ms;
constexpr TransportTime longest_stall = 1s;

bool is_identifier(uint32_t key)
{
    return (key & CANDB_KEY_EXTENDED) != 0 ? (key & ~CANDB_KEY_EXTENDED) <= CAN_MAX_EXT_ID : key <= CAN_MAX_STD_ID;
}

} // namespace

bool ZelTransportChannel::open(const QString& protocol_key, uint32_t tx_key, uint32_t rx_key)
{
    type_ = ZelTransportProtocolType::find(protocol_key);
    tx_key_ = tx_key;
    rx_key_ = rx_key;
    if (!type_) {
        fail(tr("There is no transport protocol '%1'.").arg(protocol_key));
    } else if (!type_->factory) {
        fail(tr("The transport protocol '%1' is not supported.").arg(protocol_key));
    } else if (!is_identifier(tx_key) || !is_identifier(rx_key) || !create_protocol()) {
        fail(tr("'%1' cannot use the identifiers 0x%2 and 0x%3 (bit 31 marks an extended one).")
                 .arg(protocol_key, QString::number(tx_key, 16), QString::number(rx_key, 16)));
    } else {
        return true;
    }
    return false;
}

bool ZelTransportChannel::create_protocol()
{
    protocol_ = type_->factory(*this);
    return protocol_->set_identifiers(tx_key_, rx_key_);
}

void ZelTransportChannel::close()
{
    if (protocol_->is_sending() || !backlog_.empty())
        fail(tr("Closed before everything was sent."));
    messages_.clear();
    backlog_.clear();
    protocol_->take_leave();
    write_backlog();
}

bool ZelTransportChannel::send(TransportBytes message)
{
    if (message.empty() || message.size() > protocol_->max_length() || messages_.size() >= max_queued_messages)
        return false;
    messages_.emplace_back(message.begin(), message.end());
    return carry_on();
}

void ZelTransportChannel::put(const CanFrame& frame)
{
    if (frame.has_flag(CANMSG_FLAG_TXACK) || frame.dlc == 0)
        return;
    protocol_->frame_received(frame);
    if (!stall_)
        carry_on();
}

TransportTime ZelTransportChannel::deadline() const
{
    if (stall_)
        return stall_->next_attempt;
    const TransportTime deadline = protocol_->deadline();
    return deadline == no_deadline ? deadline : deadline + time_stalled_;
}

void ZelTransportChannel::time_passed()
{
    if (protocol_->deadline() <= now())
        protocol_->time_passed();
    carry_on();
}

TransportTime ZelTransportChannel::now() const
{
    return (stall_ ? stall_->start : host_.transport_time()) - time_stalled_;
}

void ZelTransportChannel::transmit(uint32_t key, std::initializer_list<uint8_t> header, TransportBytes data,
                                   std::optional<uint8_t> padding)
{
    Q_ASSERT(header.size() + data.size() <= CAN_MAX_CLASSIC_LENGTH);
    CanFrame& frame = backlog_.emplace_back(CanFrame{.flags = CANMSG_FLAG_TXACK});
    frame.set_key(key);
    std::fill_n(frame.data.begin(), CAN_MAX_CLASSIC_LENGTH, padding.value_or(0));
    std::ranges::copy(data, std::ranges::copy(header, frame.data.begin()).out);
    frame.dlc = uint8_t(padding ? CAN_MAX_CLASSIC_LENGTH : header.size() + data.size());
}

bool ZelTransportChannel::carry_on()
{
    while (write_backlog()) {
        if (stall_ || messages_.empty() || protocol_->is_sending())
            return true;
        protocol_->send(std::move(messages_.front()));
        messages_.pop_front();
    }
    give_up();
    return false;
}

bool ZelTransportChannel::write_backlog()
{
    using enum ZelTransportHost::WriteResult;
    const std::size_t waiting = backlog_.size();
    auto result = written;
    while (!backlog_.empty() && (result = host_.write_frame(backlog_.front())) == written)
        backlog_.pop_front();
    if (result == refused)
        return false;
    if (result == written) {
        if (stall_)
            time_stalled_ += host_.transport_time() - std::exchange(stall_, {})->start;
        return true;
    }

    const TransportTime time = host_.transport_time();
    if (!stall_)
        stall_ = Stall{time, time, time};
    if (backlog_.size() < waiting)
        stall_->last_progress = time;
    stall_->next_attempt = time + retry_interval;
    return time - stall_->last_progress < longest_stall;
}

void ZelTransportChannel::give_up()
{
    fail(tr("Unable to send a frame."));
    messages_.clear();
    backlog_.clear();
    stall_.reset();
    create_protocol();
}
