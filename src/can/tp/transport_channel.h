#pragma once

#include "can/tp/transport_protocol.h"

#include <QCoreApplication>

#include <deque>
#include <optional>

/// The bus and the clock of transport channels, and the taker of their results. No function may call the channel back.
class ZelTransportHost {
public:
    enum class WriteResult { written, try_again, refused };

    virtual ~ZelTransportHost() = default;

    virtual TransportTime transport_time() const = 0;
    virtual WriteResult write_frame(const CanFrame& frame) = 0;
    virtual void message_received(int handle, std::vector<uint8_t> message) = 0;
    virtual void transport_failed(int handle, const QString& reason) = 0;
};

/// One connection of a transport protocol. It queues the messages to be sent, and the frames that a busy controller
/// does not take at once. Its user hands it the received frames and calls `time_passed` at its `deadline`, all on one
/// thread.
class ZelTransportChannel {
    Q_DECLARE_TR_FUNCTIONS(ZelTransportChannel)

public:
    static constexpr std::size_t max_queued_messages = 64;

    /// The handle is a number from 1 on that no other channel of the host has.
    ZelTransportChannel(ZelTransportHost& host, int handle) : host_(host), handle_(handle) {}

    /// Bit 31 marks an extended identifier. A failure is reported to the host, and nothing else may be called then.
    bool open(const QString& protocol_key, uint32_t tx_key, uint32_t rx_key);
    /// Gives up what has not been sent yet.
    void close();

    /// Sends the message after those that wait. False when it has a wrong length, too many wait or the bus refuses it.
    bool send(TransportBytes message);
    void put(const CanFrame& frame);

    TransportTime deadline() const;
    void time_passed();

    // For the protocol

    int handle() const { return handle_; }
    /// Stands still while frames wait for the controller, so that no peer is blamed for that delay.
    TransportTime now() const;
    /// Sends a frame of the header and the data, filled up to eight bytes if there is a padding byte.
    void transmit(uint32_t key, std::initializer_list<uint8_t> header, TransportBytes data = {},
                  std::optional<uint8_t> padding = {});
    void deliver(std::vector<uint8_t> message) { host_.message_received(handle_, std::move(message)); }
    void fail(const QString& reason) { host_.transport_failed(handle_, reason); }

private:
    bool create_protocol();
    /// Ends every call of the protocol: writes its frames and starts the next message. False when they were given up.
    bool carry_on();
    bool write_backlog();
    void give_up();

    ZelTransportHost& host_;
    const int handle_;
    const ZelTransportProtocolType* type_ = nullptr;
    uint32_t tx_key_ = 0;
    uint32_t rx_key_ = 0;
    std::unique_ptr<ZelTransportProtocol> protocol_;

    std::deque<std::vector<uint8_t>> messages_;
    std::deque<CanFrame> backlog_;

    struct Stall {
        TransportTime start;
        TransportTime last_progress;
        TransportTime next_attempt;
    };
    std::optional<Stall> stall_;
    TransportTime time_stalled_{};
};
