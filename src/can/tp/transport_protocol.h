#pragma once

#include "can/can_frame.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class ZelTransportChannel;

using TransportTime = std::chrono::microseconds;
using TransportBytes = std::span<const uint8_t>;

/// The deadline of what waits for nothing.
inline constexpr TransportTime no_deadline = TransportTime::max();
/// No protocol carries a longer message.
inline constexpr std::size_t transport_buffer_size = 4096;

/// Carries messages of many bytes in CAN frames. It is a state machine that its channel drives, with frames and with
/// the time, and that answers through the channel. It sends one message at a time and receives meanwhile.
class ZelTransportProtocol {
public:
    explicit ZelTransportProtocol(ZelTransportChannel& channel) : channel_(channel) {}
    virtual ~ZelTransportProtocol() = default;

    /// Bit 31 marks an extended identifier. False when the protocol cannot use the two.
    virtual bool set_identifiers(uint32_t tx_key, uint32_t rx_key) = 0;
    virtual std::size_t max_length() const = 0;

    virtual bool is_sending() const = 0;
    /// Starts on a message of 1 to `max_length` bytes, while no other is being sent.
    virtual void send(std::vector<uint8_t> message) = 0;
    /// Gets every data frame of the other nodes.
    virtual void frame_received(const CanFrame& frame) = 0;

    /// When `time_passed` has something to do.
    virtual TransportTime deadline() const = 0;
    virtual void time_passed() = 0;

    /// Tells the peer that the channel ends, where the protocol has a frame for that.
    virtual void take_leave() {}

protected:
    ZelTransportChannel& channel_;
};

/// An entry of the registry of transport protocols.
struct ZelTransportProtocolType {
    using Factory = std::unique_ptr<ZelTransportProtocol> (*)(ZelTransportChannel& channel);

    QString key;
    QString name;
    QString description;
    Factory factory = nullptr; ///< null for a protocol that is known but not spoken

    /// Appends a type, unless there is one with that key.
    static void register_type(ZelTransportProtocolType type);
    /// The type with exactly that key, or null.
    static const ZelTransportProtocolType* find(const QString& key);
};

void register_transport_protocols();
