#include "can/tp/vw_tp20_stream.h"

#include "base/byte_order.h"

using namespace std::chrono_literals;

namespace {

constexpr uint8_t type_mask = 0xf0;
constexpr uint8_t sequence_mask = 0x0f;
constexpr uint8_t last_frame_bit = 0x10;
constexpr uint8_t no_acknowledgement_bit = 0x20;
constexpr uint8_t acknowledge_ready = 0xb0;
constexpr uint8_t acknowledge_pause = 0x90;

constexpr std::size_t bytes_per_frame = 7;
constexpr std::size_t length_size = 2;
/// Control units use the highest bit of the length as a flag.
constexpr uint16_t length_mask = 0x7fff;
constexpr int most_repetitions = 5;
constexpr TransportTime pause_length = 100ms;
constexpr TransportTime reception_time_out = 2s;

} // namespace

VwTp20Stream::VwTp20Stream(ZelTransportChannel& channel, uint32_t tx_id, Parameters peer)
    : channel_(channel), tx_id_(tx_id), peer_(peer)
{
}

void VwTp20Stream::send(TransportBytes message)
{
    out_ = {.bytes = {uint8_t(message.size() >> 8), uint8_t(message.size())}};
    std::ranges::copy(message, std::back_inserter(out_.bytes));
    send_frames();
}

void VwTp20Stream::send_frames()
{
    const TransportTime now = channel_.now();
    while (!out_.awaits_acknowledgement && earliest_frame_time_ <= now) {
        const auto rest =
            std::span(out_.bytes).subspan((out_.acknowledged + std::size_t(out_.in_flight)) * bytes_per_frame);
        const bool is_last = rest.size() <= bytes_per_frame;
        const int sequence = (tx_sequence_ + out_.in_flight) & sequence_mask;
        out_.awaits_acknowledgement = ++out_.in_flight == peer_.block_size || is_last;
        const int type = (is_last ? last_frame_bit : 0) | (out_.awaits_acknowledgement ? 0 : no_acknowledgement_bit);
        channel_.transmit(tx_id_, {uint8_t(type | sequence)}, is_last ? rest : rest.first(bytes_per_frame));
        earliest_frame_time_ = now + peer_.separation;
    }
    out_.deadline = out_.awaits_acknowledgement ? now + peer_.acknowledge_time_out : earliest_frame_time_;
}

void VwTp20Stream::frame_received(TransportBytes frame)
{
    const int type = frame[0] & type_mask;
    if (type == acknowledge_ready || type == acknowledge_pause)
        acknowledgement_received(frame[0] & sequence_mask, type == acknowledge_ready);
    else if ((type & ~(last_frame_bit | no_acknowledgement_bit)) == 0)
        data_received(frame);
}

void VwTp20Stream::acknowledgement_received(uint8_t sequence, bool ready)
{
    if (!out_.awaits_acknowledgement)
        return;
    const int arrived = (sequence - tx_sequence_) & sequence_mask;
    if (arrived > out_.in_flight)
        return fail(tr("A frame was acknowledged that has not been sent."));
    if (!ready)
        earliest_frame_time_ = channel_.now() + pause_length;

    tx_sequence_ = sequence;
    out_.acknowledged += std::size_t(arrived);
    if (out_.acknowledged * bytes_per_frame >= out_.bytes.size()) {
        out_ = {};
    } else if (arrived == 0) {
        repeat_block();
    } else {
        out_ = {.bytes = std::move(out_.bytes), .acknowledged = out_.acknowledged};
        send_frames();
    }
}

void VwTp20Stream::repeat_block()
{
    if (++out_.repetitions > most_repetitions)
        return fail(tr("The receiver does not acknowledge the data."));
    out_.in_flight = 0;
    out_.awaits_acknowledgement = false;
    send_frames();
}

void VwTp20Stream::break_received()
{
    if (!is_sending())
        return;
    // An empty last frame ends the message.
    tx_sequence_ = uint8_t(tx_sequence_ + out_.in_flight);
    channel_.transmit(tx_id_, {uint8_t(last_frame_bit | (tx_sequence_++ & sequence_mask))});
    out_ = {};
    channel_.fail(tr("The receiver broke the transfer off."));
}

void VwTp20Stream::data_received(TransportBytes frame)
{
    const int sequence = frame[0] & sequence_mask;
    const bool is_expected = sequence == rx_sequence_;
    if (is_expected) {
        rx_sequence_ = (rx_sequence_ + 1) & sequence_mask;
        std::ranges::copy(frame.subspan(1), std::back_inserter(received_));
        reception_deadline_ = channel_.now() + reception_time_out;
    } else if (!is_out_of_step_) {
        channel_.fail(tr("Wrong sequence number %1, expected %2.").arg(sequence).arg(rx_sequence_));
    }
    is_out_of_step_ = !is_expected;

    if ((frame[0] & no_acknowledgement_bit) == 0)
        channel_.transmit(tx_id_, {uint8_t(acknowledge_ready | rx_sequence_)});
    if (received_.size() > length_size + transport_buffer_size)
        fail(tr("Refused a message of more than %1 bytes.").arg(transport_buffer_size));
    else if (is_expected && (frame[0] & last_frame_bit) != 0)
        finish_reception();
}

void VwTp20Stream::finish_reception()
{
    const std::vector<uint8_t> bytes = std::exchange(received_, {});
    reception_deadline_ = no_deadline;
    const std::size_t length = bytes.size() < length_size ? 0 : load_be<uint16_t>(bytes.data()) & length_mask;
    // Only the last frame may have bytes to spare.
    if (length == 0 || length_size + length > bytes.size() || length_size + length + bytes_per_frame <= bytes.size())
        return channel_.fail(tr("A message does not have the length that it announced."));
    const auto message = std::span(bytes).subspan(length_size, length);
    channel_.deliver({message.begin(), message.end()});
}

void VwTp20Stream::time_passed()
{
    if (reception_deadline_ <= channel_.now())
        return fail(tr("Timeout while waiting for the rest of a message."));
    if (out_.deadline > channel_.now())
        return;
    if (out_.awaits_acknowledgement)
        repeat_block();
    else
        send_frames();
}

void VwTp20Stream::fail(const QString& reason)
{
    broken_ = true;
    channel_.fail(reason);
}
