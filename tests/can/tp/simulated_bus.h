/*
 * Connects transport channels through one queue and a clock that moves only inside run(). What a
 * channel writes is recorded, may be changed or lost, and is then offered to every channel, the
 * sender included. Received messages and errors of all channels gather in shared lists.
 */
#pragma once

#include "can/tp/transport_channel.h"

using Bytes = std::vector<uint8_t>;

// Counts from 1 to 251 and starts again, so no byte is zero and a shift by whole frames shows up.
inline Bytes counting_bytes(std::size_t length)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(i % 251 + 1);
    return bytes;
}

/// Transport channels on one bus, under a clock that jumps from deadline to deadline.
class SimulatedBus : public ZelTransportHost {
public:
    SimulatedBus() { register_transport_protocols(); }

    ZelTransportChannel& open(const char* key, uint32_t tx_key, uint32_t rx_key)
    {
        // A deque keeps its elements in place as it grows, so references returned earlier stay
        // valid.
        ZelTransportChannel& channel = channels_.emplace_back(*this, int(channels_.size()) + 1);
        EXPECT_TRUE(channel.open(key, tx_key, rx_key));
        return channel;
    }

    /// A frame of a node that the test plays, like "7e8h 30 00 00".
    void inject(std::string_view text)
    {
        CanFrame frame;
        const std::size_t blank = text.find(' ');
        frame.parse_id_text(text.substr(0, blank));
        frame.parse_data_text(text.substr(blank + 1));
        // Each blank precedes one data byte, so "7E8h 30 00 00" gets length 3.
        frame.dlc = uint8_t(std::ranges::count(text, ' '));
        queue_.push_back(frame);
        run();
    }

    // Needs at least one open channel. Without a duration it handles only what is due now.
    void run(TransportTime duration = {})
    {
        const TransportTime end = time_ + duration;
        for (;;) {
            // A channel may queue further frames from put(); they are delivered before the clock
            // moves.
            for (; !queue_.empty(); queue_.pop_front()) {
                for (ZelTransportChannel& channel : channels_)
                    channel.put(queue_.front());
            }
            const auto next = std::ranges::min_element(channels_, {}, &ZelTransportChannel::deadline);
            // The clock never runs backwards or past the end. A deadline exactly at the end is
            // still served, so an idle channel must report a later one.
            time_ = std::clamp(next->deadline(), time_, end);
            if (next->deadline() > end)
                return;
            next->time_passed();
        }
    }

    /// The frames that the channels have sent since the last call.
    std::vector<std::string> take_frames() { return std::exchange(frames, {}); }

    std::vector<std::string> frames;
    std::vector<Bytes> messages;
    QStringList errors;
    /// May change a frame on its way, or lose it by answering false.
    std::function<bool(CanFrame&)> disturb;
    std::function<bool()> is_controller_busy;

    TransportTime transport_time() const override { return time_; }
    WriteResult write_frame(const CanFrame& sent) override
    {
        if (is_controller_busy && is_controller_busy())
            return WriteResult::try_again;
        CanFrame frame = sent;
        frame.flags &= ~CANMSG_FLAG_TXACK;
        // Recorded before `disturb`, so a lost or changed frame appears here as it was sent.
        frames.push_back(frame.id_text() + ' ' + frame.data_text());
        if (!disturb || disturb(frame))
            queue_.push_back(frame);
        return WriteResult::written;
    }
    void message_received(int, Bytes message) override { messages.push_back(std::move(message)); }
    void transport_failed(int, const QString& reason) override { errors.append(reason); }

private:
    TransportTime time_{};
    std::deque<ZelTransportChannel> channels_;
    std::deque<CanFrame> queue_;
};
