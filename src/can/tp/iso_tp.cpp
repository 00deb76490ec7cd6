#include "can/tp/iso_tp.h"

#include "can/tp/transport_channel.h"

//   single frame        0L  data                        L: length; in CAN FD 00 LL data
//   first frame         1L LL  data
//   consecutive frame   2N  data                        N: sequence number, from 1 on
//   flow control        3S  block size  separation time S: status

using namespace std::chrono_literals;

namespace {

enum FrameType : uint8_t { single_frame = 0x00, first_frame = 0x10, consecutive_frame = 0x20, flow_control = 0x30 };
enum FlowStatus : uint8_t { continue_to_send = 0, keep_waiting = 1, overflow = 2 };

constexpr uint8_t type_mask = 0xf0;
constexpr uint8_t value_mask = 0x0f;
constexpr uint8_t padding = 0xcc;
constexpr std::size_t bytes_per_frame = 7;
constexpr std::size_t bytes_in_first_frame = 6;
constexpr std::size_t longest_message = 4095;
constexpr TransportTime time_out = 1s;

TransportTime separation_time(uint8_t code)
{
    constexpr uint8_t most_milliseconds = 0x7f;
    constexpr uint8_t fractions_base = 0xf0;
    constexpr uint8_t last_fraction = 0xf9;
    if (code > fractions_base && code <= last_fraction)
        return (code - fractions_base) * 100us;
    return std::min(code, most_milliseconds) * 1ms;
}

class IsoTp final : public ZelTransportProtocol {
    Q_DECLARE_TR_FUNCTIONS(IsoTp)

public:
    using ZelTransportProtocol::ZelTransportProtocol;

    bool set_identifiers(uint32_t tx_key, uint32_t rx_key) override;
    std::size_t max_length() const override { return longest_message; }
    bool is_sending() const override { return !out_.message.empty(); }
    void send(std::vector<uint8_t> message) override;
    void frame_received(const CanFrame& frame) override;
    TransportTime deadline() const override { return std::min(out_.deadline, in_.deadline); }
    void time_passed() override;

private:
    struct Outgoing {
        std::vector<uint8_t> message{};
        std::size_t sent = 0;
        uint8_t sequence = 1;
        bool awaits_flow_control = true;
        int left_in_block = 0; ///< 0 for a block without end
        TransportTime separation{};
        TransportTime last_frame_time = TransportTime::min();
        TransportTime deadline = no_deadline;
    };
    struct Incoming {
        std::vector<uint8_t> message{};
        std::size_t length = 0;
        std::size_t frame_length = 0;
        uint8_t sequence = 1;
        TransportTime deadline = no_deadline;
    };

    void send_consecutive_frames();
    void flow_control_received(TransportBytes frame);
    void single_frame_received(TransportBytes frame);
    void first_frame_received(TransportBytes frame);
    void consecutive_frame_received(TransportBytes frame);
    void interrupt_reception();
    void fail_sending(const QString& reason);
    void fail_reception(const QString& reason);

    uint32_t tx_key_ = 0;
    uint32_t rx_key_ = 0;
    Outgoing out_;
    Incoming in_;
};

bool IsoTp::set_identifiers(uint32_t tx_key, uint32_t rx_key)
{
    tx_key_ = tx_key;
    rx_key_ = rx_key;
    return true;
}

void IsoTp::send(std::vector<uint8_t> message)
{
    const std::size_t length = message.size();
    if (length <= bytes_per_frame) {
        channel_.transmit(tx_key_, {uint8_t(single_frame | length)}, message, padding);
        return;
    }
    channel_.transmit(tx_key_, {uint8_t(first_frame | length >> 8), uint8_t(length)},
                      std::span(message).first(bytes_in_first_frame));
    out_ = {.message = std::move(message), .sent = bytes_in_first_frame, .deadline = channel_.now() + time_out};
}

void IsoTp::send_consecutive_frames()
{
    const TransportTime now = channel_.now();
    while (!out_.awaits_flow_control && out_.last_frame_time + out_.separation <= now) {
        const std::size_t count = std::min(bytes_per_frame, out_.message.size() - out_.sent);
        channel_.transmit(tx_key_, {uint8_t(consecutive_frame | (out_.sequence++ & value_mask))},
                          std::span(out_.message).subspan(out_.sent, count), padding);
        out_.last_frame_time = now;
        out_.sent += count;
        if (out_.sent == out_.message.size()) {
            out_ = {};
            return;
        }
        out_.awaits_flow_control = out_.left_in_block > 0 && --out_.left_in_block == 0;
    }
    out_.deadline = out_.awaits_flow_control ? now + time_out : out_.last_frame_time + out_.separation;
}

void IsoTp::frame_received(const CanFrame& frame)
{
    if (frame.key() != rx_key_)
        return;
    switch (frame.data[0] & type_mask) {
    case single_frame: single_frame_received(frame.payload()); break;
    case first_frame: first_frame_received(frame.payload()); break;
    case consecutive_frame: consecutive_frame_received(frame.payload()); break;
    case flow_control: flow_control_received(frame.payload()); break;
    default: break;
    }
}

void IsoTp::flow_control_received(TransportBytes frame)
{
    constexpr std::size_t flow_control_length = 3;
    if (!is_sending() || !out_.awaits_flow_control || frame.size() < flow_control_length)
        return;
    switch (frame[0] & value_mask) {
    case continue_to_send:
        out_.awaits_flow_control = false;
        out_.left_in_block = frame[1];
        out_.separation = separation_time(frame[2]);
        send_consecutive_frames();
        break;
    case keep_waiting: out_.deadline = channel_.now() + time_out; break;
    case overflow: fail_sending(tr("The receiver has no room for %1 bytes.").arg(out_.message.size())); break;
    default: fail_sending(tr("Invalid flow status %1.").arg(frame[0] & value_mask)); break;
    }
}

void IsoTp::single_frame_received(TransportBytes frame)
{
    const bool has_length_byte = frame.size() > CAN_MAX_CLASSIC_LENGTH;
    const std::size_t length = has_length_byte ? frame[1] : frame[0] & value_mask;
    const TransportBytes data = frame.subspan(has_length_byte ? 2 : 1);
    if (length == 0 || length > data.size() || (has_length_byte && frame[0] != single_frame))
        return;
    interrupt_reception();
    channel_.deliver({data.begin(), data.begin() + std::ptrdiff_t(length)});
}

void IsoTp::first_frame_received(TransportBytes frame)
{
    if (frame.size() < CAN_MAX_CLASSIC_LENGTH)
        return;
    const std::size_t length = std::size_t(frame[0] & value_mask) << 8 | frame[1];
    const TransportBytes data = frame.subspan(2);
    if (length != 0 && length <= std::max(data.size(), bytes_per_frame))
        return;

    interrupt_reception();
    if (length == 0) { // the true length follows in four bytes
        channel_.transmit(tx_key_, {uint8_t(flow_control) | overflow, 0, 0}, {}, padding);
        channel_.fail(tr("Refused a message of more than %1 bytes.").arg(longest_message));
        return;
    }
    in_ = {.message = {data.begin(), data.end()},
           .length = length,
           .frame_length = frame.size(),
           .deadline = channel_.now() + time_out};
    channel_.transmit(tx_key_, {uint8_t(flow_control) | continue_to_send, 0, 0}, {}, padding);
}

void IsoTp::consecutive_frame_received(TransportBytes frame)
{
    if (in_.length == 0)
        return;
    const int expected = in_.sequence++ & value_mask;
    if (const int sequence = frame[0] & value_mask; sequence != expected)
        return fail_reception(tr("Wrong sequence number %1, expected %2.").arg(sequence).arg(expected));
    const std::size_t count = std::min(in_.frame_length - 1, in_.length - in_.message.size());
    if (frame.size() - 1 < count || frame.size() > in_.frame_length)
        return fail_reception(tr("A consecutive frame has a wrong length."));

    std::ranges::copy(frame.subspan(1, count), std::back_inserter(in_.message));
    in_.deadline = channel_.now() + time_out;
    if (in_.message.size() == in_.length)
        channel_.deliver(std::exchange(in_, {}).message);
}

void IsoTp::time_passed()
{
    if (in_.deadline <= channel_.now())
        fail_reception(tr("Timeout while waiting for a consecutive frame."));
    if (out_.deadline > channel_.now())
        return;
    if (out_.awaits_flow_control)
        fail_sending(tr("Timeout while waiting for flow control."));
    else
        send_consecutive_frames();
}

void IsoTp::interrupt_reception()
{
    if (in_.length != 0)
        fail_reception(tr("A new message began before the last one was complete."));
}

void IsoTp::fail_sending(const QString& reason)
{
    out_ = {};
    channel_.fail(reason);
}

void IsoTp::fail_reception(const QString& reason)
{
    in_ = {};
    channel_.fail(reason);
}

} // namespace

std::unique_ptr<ZelTransportProtocol> isotp_create(ZelTransportChannel& channel)
{
    return std::make_unique<IsoTp>(channel);
}
