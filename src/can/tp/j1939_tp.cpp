#include "can/tp/j1939_tp.h"

#include "base/byte_order.h"
#include "can/protocols/j1939_id.h"
#include "can/tp/transport_channel.h"

//   request to send      16  length (2)  packets  most packets per grant   group (3)
//   clear to send        17  packets  next packet  FF FF                   group (3)
//   end of message       19  length (2)  packets  FF                       group (3)
//   broadcast announce   32  length (2)  packets  FF                       group (3)
//   abort               255  reason  FF FF FF                              group (3)
//
//   data packet         number, from 1 on   seven bytes

using namespace std::chrono_literals;

namespace {

enum Control : uint8_t {
    request_to_send = 16,
    clear_to_send = 17,
    end_of_message = 19,
    broadcast_announce = 32,
    connection_abort = 255,
};
enum AbortReason : uint8_t { no_resources = 2, timed_out = 3, bad_sequence = 7, other_reason = 250 };

constexpr uint32_t control_group = 0xec00;
constexpr uint32_t data_group = 0xeb00;
constexpr uint32_t transport_priority = 7;
constexpr uint8_t unused = 0xff;
constexpr std::size_t bytes_per_packet = 7;
constexpr std::size_t longest_message = 255 * bytes_per_packet;
constexpr int packets_per_grant = 16;

constexpr TransportTime broadcast_interval = 50ms;
constexpr TransportTime packet_time_out = 750ms;  // T1
constexpr TransportTime answer_time_out = 1250ms; // T2 and T3
constexpr TransportTime hold_time_out = 1050ms;   // T4

int packet_count(std::size_t length)
{
    return int((length + bytes_per_packet - 1) / bytes_per_packet);
}

/// The way of the frames of one transfer, from this node to the other.
struct Route {
    uint32_t pgn = 0;
    uint32_t own_address = 0;
    uint32_t peer_address = 0;

    bool is_broadcast() const { return peer_address == j1939::global_address; }
    uint32_t key(uint32_t group) const
    {
        return CANDB_KEY_EXTENDED | j1939::priority.placed(transport_priority) |
               j1939::group_number.placed(group | peer_address) | j1939::source_address.placed(own_address);
    }
};

class J1939Tp final : public ZelTransportProtocol {
    Q_DECLARE_TR_FUNCTIONS(J1939Tp)

public:
    using ZelTransportProtocol::ZelTransportProtocol;

    bool set_identifiers(uint32_t tx_key, uint32_t rx_key) override;
    std::size_t max_length() const override { return longest_message; }
    bool is_sending() const override { return !out_.message.empty(); }
    void send(std::vector<uint8_t> message) override;
    void frame_received(const CanFrame& frame) override;
    TransportTime deadline() const override { return std::min({out_.deadline, direct_.deadline, broadcast_.deadline}); }
    void time_passed() override;
    void take_leave() override;

private:
    struct Outgoing {
        std::vector<uint8_t> message{};
        int highest_packet = 0;
        TransportTime deadline = no_deadline;
    };
    struct Incoming {
        std::vector<uint8_t> message{};
        std::size_t length = 0;
        int packets = 0; ///< received so far
        int grant_size = 0;
        int last_granted = 0;
        TransportTime deadline = no_deadline;
    };

    void send_control(const Route& route, std::array<uint8_t, 5> start);
    void send_size(const Route& route, Control control, std::size_t length);
    void send_abort(const Route& route, AbortReason reason);
    void send_packet(int number);
    void send_next_broadcast_packet();
    void answer_received(TransportBytes frame);
    void grant_received(int count, int first);
    void fail_sending(AbortReason reason, const QString& text);

    void control_received(Incoming& in, TransportBytes frame);
    void start_reception(Incoming& in, TransportBytes frame);
    void grant_packets();
    void packet_received(Incoming& in, TransportBytes frame);
    void fail_reception(Incoming& in, AbortReason reason, const QString& text);

    uint32_t tx_key_ = 0;
    Route tx_;
    Route rx_;
    Outgoing out_;
    // A node may broadcast one message while it sends another one over a connection.
    Incoming direct_;
    Incoming broadcast_;
};

uint32_t announced_group(TransportBytes frame)
{
    return load_le<uint32_t>(&frame[4]) >> 8;
}

bool J1939Tp::set_identifiers(uint32_t tx_key, uint32_t rx_key)
{
    tx_key_ = tx_key;
    tx_ = {j1939::pgn_of(tx_key), j1939::source_address.of(tx_key), j1939::destination_of(tx_key)};
    const uint32_t destination = j1939::destination_of(rx_key);
    rx_ = {j1939::pgn_of(rx_key), destination == j1939::global_address ? tx_.own_address : destination,
           j1939::source_address.of(rx_key)};
    return (tx_key & rx_key & CANDB_KEY_EXTENDED) != 0;
}

void J1939Tp::send_control(const Route& route, std::array<uint8_t, 5> start)
{
    std::array<uint8_t, CAN_MAX_CLASSIC_LENGTH> frame{};
    store_le<uint32_t>(&frame[4], route.pgn << 8);
    std::ranges::copy(start, frame.begin());
    channel_.transmit(route.key(control_group), {}, frame);
}

void J1939Tp::send_size(const Route& route, Control control, std::size_t length)
{
    send_control(route, {control, uint8_t(length), uint8_t(length >> 8), uint8_t(packet_count(length)), unused});
}

void J1939Tp::send_abort(const Route& route, AbortReason reason)
{
    send_control(route, {connection_abort, reason, unused, unused, unused});
}

void J1939Tp::send(std::vector<uint8_t> message)
{
    if (message.size() <= CAN_MAX_CLASSIC_LENGTH) {
        channel_.transmit(tx_key_, {}, message);
        return;
    }
    send_size(tx_, tx_.is_broadcast() ? broadcast_announce : request_to_send, message.size());
    out_ = {.message = std::move(message),
            .deadline = channel_.now() + (tx_.is_broadcast() ? broadcast_interval : answer_time_out)};
}

void J1939Tp::send_packet(int number)
{
    const auto rest = std::span(out_.message).subspan(std::size_t(number - 1) * bytes_per_packet);
    channel_.transmit(tx_.key(data_group), {uint8_t(number)}, rest.first(std::min(rest.size(), bytes_per_packet)),
                      unused);
    out_.highest_packet = std::max(out_.highest_packet, number);
}

void J1939Tp::send_next_broadcast_packet()
{
    send_packet(out_.highest_packet + 1);
    out_.deadline = channel_.now() + broadcast_interval;
    if (out_.highest_packet == packet_count(out_.message.size()))
        out_ = {};
}

void J1939Tp::frame_received(const CanFrame& frame)
{
    if (!frame.is_extended())
        return;
    const uint32_t group = j1939::pgn_of(frame.id);
    const uint32_t source = j1939::source_address.of(frame.id);
    const uint32_t destination = j1939::destination_of(frame.id);
    const TransportBytes data = frame.payload();
    const bool is_whole = data.size() == CAN_MAX_CLASSIC_LENGTH;

    if (group == control_group && is_whole && source == tx_.peer_address && destination == tx_.own_address)
        answer_received(data);

    if (source != rx_.peer_address || (destination != rx_.own_address && destination != j1939::global_address))
        return;
    Incoming& in = destination == j1939::global_address ? broadcast_ : direct_;
    if (group == rx_.pgn)
        channel_.deliver({data.begin(), data.end()});
    else if (group == control_group && is_whole)
        control_received(in, data);
    else if (group == data_group && in.length != 0)
        packet_received(in, data);
}

void J1939Tp::answer_received(TransportBytes frame)
{
    if (!is_sending() || tx_.is_broadcast() || announced_group(frame) != tx_.pgn)
        return;
    if (frame[0] == clear_to_send) {
        grant_received(frame[1], frame[2]);
    } else if (frame[0] == end_of_message) {
        if (out_.highest_packet < packet_count(out_.message.size()))
            return fail_sending(other_reason, tr("The receiver acknowledged a message that is not complete."));
        out_ = {};
    } else if (frame[0] == connection_abort) {
        out_ = {};
        channel_.fail(tr("The receiver aborted the transfer (reason %1).").arg(frame[1]));
    }
}

void J1939Tp::grant_received(int count, int first)
{
    out_.deadline = channel_.now() + (count == 0 ? hold_time_out : answer_time_out);
    if (count == 0)
        return;
    const int total = packet_count(out_.message.size());
    if (first < 1 || first > std::min(total, out_.highest_packet + 1))
        return fail_sending(bad_sequence, tr("The receiver asked for the wrong packet %1.").arg(first));
    for (int number = first; number < first + count && number <= total; ++number)
        send_packet(number);
}

void J1939Tp::control_received(Incoming& in, TransportBytes frame)
{
    const bool is_ours = announced_group(frame) == rx_.pgn;
    if (frame[0] == (&in == &broadcast_ ? broadcast_announce : request_to_send)) {
        // Packets do not name their group, so the start of any transfer ends the one before it.
        if (std::exchange(in, {}).length != 0)
            channel_.fail(tr("A new message began before the last one was complete."));
        if (is_ours)
            start_reception(in, frame);
    } else if (frame[0] == connection_abort && is_ours && in.length != 0) {
        in = {};
        channel_.fail(tr("The sender aborted the transfer (reason %1).").arg(frame[1]));
    }
}

void J1939Tp::start_reception(Incoming& in, TransportBytes frame)
{
    const std::size_t length = load_le<uint16_t>(&frame[1]);
    if (length == 0 || packet_count(length) != frame[3])
        return fail_reception(in, other_reason, tr("%1 bytes were announced in %2 packets.").arg(length).arg(frame[3]));
    in = {.length = length,
          .grant_size = std::clamp<int>(frame[4], 1, packets_per_grant),
          .deadline = channel_.now() + packet_time_out};
    if (&in == &direct_)
        grant_packets();
}

void J1939Tp::grant_packets()
{
    const int count = std::min(direct_.grant_size, packet_count(direct_.length) - direct_.packets);
    send_control(rx_, {clear_to_send, uint8_t(count), uint8_t(direct_.packets + 1), unused, unused});
    direct_.last_granted = direct_.packets + count;
    direct_.deadline = channel_.now() + answer_time_out;
}

void J1939Tp::packet_received(Incoming& in, TransportBytes frame)
{
    if (++in.packets != frame[0]) {
        return fail_reception(in, bad_sequence,
                              tr("Wrong sequence number %1, expected %2.").arg(frame[0]).arg(in.packets));
    }
    const std::size_t count = std::min(bytes_per_packet, in.length - in.message.size());
    if (frame.size() - 1 < count)
        return fail_reception(in, other_reason, tr("A data packet is too short."));

    std::ranges::copy(frame.subspan(1, count), std::back_inserter(in.message));
    in.deadline = channel_.now() + packet_time_out;
    if (in.message.size() == in.length) {
        if (&in == &direct_)
            send_size(rx_, end_of_message, in.length);
        channel_.deliver(std::exchange(in, {}).message);
    } else if (in.packets == in.last_granted) {
        grant_packets();
    }
}

void J1939Tp::time_passed()
{
    for (Incoming* in : {&direct_, &broadcast_}) {
        if (in->deadline <= channel_.now())
            fail_reception(*in, timed_out, tr("Timeout while waiting for a data packet."));
    }
    if (out_.deadline > channel_.now())
        return;
    if (tx_.is_broadcast())
        send_next_broadcast_packet();
    else
        fail_sending(timed_out, tr("Timeout while waiting for the receiver."));
}

void J1939Tp::take_leave()
{
    if (is_sending() && !tx_.is_broadcast())
        send_abort(tx_, no_resources);
    if (direct_.length != 0)
        send_abort(rx_, no_resources);
}

void J1939Tp::fail_sending(AbortReason reason, const QString& text)
{
    out_ = {};
    send_abort(tx_, reason);
    channel_.fail(text);
}

void J1939Tp::fail_reception(Incoming& in, AbortReason reason, const QString& text)
{
    in = {};
    if (&in == &direct_)
        send_abort(rx_, reason);
    channel_.fail(text);
}

} // namespace

std::unique_ptr<ZelTransportProtocol> j1939tp_create(ZelTransportChannel& channel)
{
    return std::make_unique<J1939Tp>(channel);
}
