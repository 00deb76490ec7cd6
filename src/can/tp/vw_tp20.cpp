#include "can/tp/vw_tp20.h"

#include "base/byte_order.h"
#include "can/tp/vw_tp20_stream.h"

// On the set-up identifiers, 0x200 plus the sender's address:
//
//   request    destination  C0  identifier on which I send (2)  on which I listen (2)  application
//   accepted   destination  D0  the same three
//   refused    destination  D6, D7 or D8
//
// On the identifiers of the connection:
//
//   A0 request, A1 answer   block size  T1  FF  T3  FF
//   A3 connection test, answered by A1;  A4 break;  A8 disconnect, answered by A8

using namespace std::chrono_literals;

namespace {

enum Opcode : uint8_t {
    setup_request = 0xc0,
    setup_accepted = 0xd0,
    setup_first_refusal = 0xd6,
    setup_last_refusal = 0xd8,
    parameters_request = 0xa0,
    parameters_answer = 0xa1,
    connection_test = 0xa3,
    break_transfer = 0xa4,
    disconnect = 0xa8,
};

constexpr uint32_t first_setup_id = 0x200;
constexpr uint32_t last_setup_id = 0x2ef;
constexpr uint16_t no_identifier = 0x1000;
constexpr uint32_t first_requester_id = 0x300;
constexpr uint32_t requester_id_count = 16;
constexpr uint32_t first_responder_id = 0x740;
constexpr uint32_t responder_id_count = 0x80;
constexpr uint8_t diagnostics_application = 0x01;
constexpr std::size_t setup_length = 7;
constexpr std::size_t parameters_length = 6;

constexpr uint8_t largest_block = 15;
constexpr uint8_t code_of_100_ms = 0x8a;
constexpr uint8_t code_of_5_ms = 0x32;
constexpr uint8_t no_time = 0xff;

constexpr TransportTime answer_time_out = 100ms;
constexpr int most_requests = 10;
constexpr TransportTime test_interval = 1s;
constexpr int most_silent_intervals = 5;

bool is_setup_id(uint32_t id)
{
    return id >= first_setup_id && id <= last_setup_id;
}

/// Two bits give the unit, six the count.
TransportTime decode_time(uint8_t code)
{
    constexpr std::array<TransportTime, 4> units{100us, 1ms, 10ms, 100ms};
    constexpr int count_limit = 64;
    return code == no_time ? 0us : units[code / count_limit] * (code % count_limit);
}

class VwTp20 final : public ZelTransportProtocol {
    Q_DECLARE_TR_FUNCTIONS(VwTp20)

public:
    using ZelTransportProtocol::ZelTransportProtocol;

    bool set_identifiers(uint32_t tx_key, uint32_t rx_key) override;
    std::size_t max_length() const override { return transport_buffer_size; }
    bool is_sending() const override { return !waiting_message_.empty() || (stream_ && stream_->is_sending()); }
    void send(std::vector<uint8_t> message) override;
    void frame_received(const CanFrame& frame) override;
    TransportTime deadline() const override { return std::min(deadline_, stream_ ? stream_->deadline() : no_deadline); }
    void time_passed() override;
    void take_leave() override;

private:
    enum class State { closed, requesting_channel, requesting_parameters, awaiting_parameters, open };

    void enter(State state);
    void send_request();
    void send_setup(Opcode opcode, uint32_t tx_id, uint8_t application);
    void send_parameters(Opcode opcode);
    void setup_received(TransportBytes frame);
    void accept_request(TransportBytes frame);
    void connection_frame_received(TransportBytes frame);
    void open_stream(TransportBytes parameters);
    void report_interrupted_message();
    void supervise();
    void fail(const QString& reason);

    bool has_setup_ = false;
    uint32_t setup_tx_id_ = 0;
    uint32_t setup_rx_id_ = 0;
    uint32_t tx_id_ = 0;
    uint32_t rx_id_ = 0;

    State state_ = State::closed;
    bool is_requester_ = false;
    int unanswered_ = 0; ///< deadlines that have passed since the peer was last heard
    TransportTime deadline_ = no_deadline;
    std::vector<uint8_t> waiting_message_; ///< until the connection is open
    std::optional<VwTp20Stream> stream_;
};

bool VwTp20::set_identifiers(uint32_t tx_key, uint32_t rx_key)
{
    has_setup_ = is_setup_id(tx_key) && is_setup_id(rx_key);
    setup_tx_id_ = tx_id_ = tx_key;
    setup_rx_id_ = rx_id_ = rx_key;
    return ((tx_key | rx_key) & CANDB_KEY_EXTENDED) == 0;
}

void VwTp20::send(std::vector<uint8_t> message)
{
    if (stream_)
        return stream_->send(message);
    waiting_message_ = std::move(message);
    if (state_ != State::closed)
        return;
    is_requester_ = true;
    if (has_setup_)
        rx_id_ = first_requester_id + uint32_t(channel_.handle() - 1) % requester_id_count;
    enter(has_setup_ ? State::requesting_channel : State::requesting_parameters);
}

void VwTp20::enter(State state)
{
    state_ = state;
    unanswered_ = 0;
    stream_.reset();
    if (state == State::closed) {
        waiting_message_.clear();
        deadline_ = no_deadline;
    } else if (state == State::requesting_channel || state == State::requesting_parameters) {
        send_request();
    } else {
        deadline_ = channel_.now() + test_interval;
    }
}

void VwTp20::send_request()
{
    if (state_ == State::requesting_channel)
        send_setup(setup_request, no_identifier, diagnostics_application);
    else
        send_parameters(parameters_request);
    deadline_ = channel_.now() + answer_time_out;
}

void VwTp20::send_setup(Opcode opcode, uint32_t tx_id, uint8_t application)
{
    channel_.transmit(setup_tx_id_, {uint8_t(setup_rx_id_ - first_setup_id), opcode, uint8_t(tx_id),
                                     uint8_t(tx_id >> 8), uint8_t(rx_id_), uint8_t(rx_id_ >> 8), application});
}

void VwTp20::send_parameters(Opcode opcode)
{
    channel_.transmit(tx_id_, {opcode, largest_block, code_of_100_ms, no_time, code_of_5_ms, no_time});
}

void VwTp20::frame_received(const CanFrame& frame)
{
    const bool has_identifiers = !has_setup_ || (state_ != State::closed && state_ != State::requesting_channel);
    if (has_setup_ && frame.key() == setup_rx_id_)
        setup_received(frame.payload());
    else if (has_identifiers && frame.key() == rx_id_)
        connection_frame_received(frame.payload());
}

void VwTp20::setup_received(TransportBytes frame)
{
    if (frame.size() < 2 || frame[0] != setup_tx_id_ - first_setup_id)
        return;
    const bool is_awaited = state_ == State::requesting_channel;
    if (is_awaited && frame[1] >= setup_first_refusal && frame[1] <= setup_last_refusal)
        return fail(tr("The connection was refused (0x%1).").arg(frame[1], 0, 16));
    if (frame.size() < setup_length || load_le<uint16_t>(&frame[4]) > CAN_MAX_STD_ID)
        return;

    if (frame[1] == setup_request) {
        accept_request(frame);
    } else if (frame[1] == setup_accepted && is_awaited) {
        tx_id_ = load_le<uint16_t>(&frame[4]);
        if (const uint32_t id = load_le<uint16_t>(&frame[2]); id <= CAN_MAX_STD_ID)
            rx_id_ = id;
        enter(State::requesting_parameters);
    }
}

void VwTp20::accept_request(TransportBytes frame)
{
    // When both ask at once, the lower address stays the requester.
    if (state_ == State::requesting_channel && setup_tx_id_ < setup_rx_id_)
        return;
    report_interrupted_message();
    tx_id_ = load_le<uint16_t>(&frame[4]);
    rx_id_ = load_le<uint16_t>(&frame[2]);
    if (rx_id_ > CAN_MAX_STD_ID)
        rx_id_ = first_responder_id + (setup_tx_id_ - first_setup_id - 1) % responder_id_count;
    is_requester_ = false;
    send_setup(setup_accepted, tx_id_, frame[6]);
    enter(State::awaiting_parameters);
}

void VwTp20::connection_frame_received(TransportBytes frame)
{
    const bool has_parameters = frame.size() >= parameters_length;
    if (frame[0] == parameters_request && has_parameters) {
        is_requester_ = state_ == State::requesting_parameters;
        send_parameters(parameters_answer);
        open_stream(frame);
    } else if (frame[0] == parameters_answer && has_parameters && state_ == State::requesting_parameters) {
        open_stream(frame);
    } else if (frame[0] == disconnect && stream_) {
        report_interrupted_message();
        take_leave();
    } else if (stream_) {
        unanswered_ = 0;
        if (frame[0] == connection_test)
            send_parameters(parameters_answer);
        else if (frame[0] == break_transfer)
            stream_->break_received();
        else
            stream_->frame_received(frame);
        if (stream_->is_broken())
            take_leave();
    }
}

void VwTp20::open_stream(TransportBytes parameters)
{
    report_interrupted_message();
    enter(State::open);
    stream_.emplace(channel_, tx_id_,
                    VwTp20Stream::Parameters{
                        .block_size = std::clamp<int>(parameters[1], 1, largest_block),
                        .acknowledge_time_out = std::max(decode_time(parameters[2]), answer_time_out),
                        .separation = decode_time(parameters[4]),
                    });
    if (!waiting_message_.empty())
        stream_->send(std::exchange(waiting_message_, {}));
}

void VwTp20::report_interrupted_message()
{
    if (stream_ && (stream_->is_sending() || stream_->is_receiving()))
        channel_.fail(tr("The peer ended the connection in the middle of a message."));
}

void VwTp20::time_passed()
{
    if (stream_) {
        stream_->time_passed();
        if (stream_->is_broken())
            take_leave();
    }
    if (deadline_ <= channel_.now())
        supervise();
}

void VwTp20::supervise()
{
    ++unanswered_;
    if (state_ == State::requesting_channel || state_ == State::requesting_parameters) {
        if (unanswered_ >= most_requests)
            return fail(tr("Timeout while opening the connection."));
        return send_request();
    }
    if (unanswered_ > most_silent_intervals)
        return fail(tr("The peer no longer answers."));
    if (is_requester_)
        channel_.transmit(tx_id_, {connection_test});
    deadline_ = channel_.now() + test_interval;
}

void VwTp20::take_leave()
{
    if (stream_)
        channel_.transmit(tx_id_, {disconnect});
    enter(State::closed);
}

void VwTp20::fail(const QString& reason)
{
    channel_.fail(reason);
    take_leave();
}

} // namespace

std::unique_ptr<ZelTransportProtocol> vwtp20_create(ZelTransportChannel& channel)
{
    return std::make_unique<VwTp20>(channel);
}
