#pragma once

#include "platform/descriptor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

/// An IPv4 address and port, both in host byte order: 10.1.2.3 is 0x0a010203.
struct Ipv4Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;

    bool operator==(const Ipv4Endpoint&) const = default;
};

constexpr uint32_t ipv4_any = 0;
constexpr uint32_t ipv4_broadcast = 0xffffffff;

/// A datagram that `UdpSocket::receive` took from the queue.
struct ReceivedDatagram {
    std::size_t length = 0; ///< its full length, which may exceed the buffer
    Ipv4Endpoint sender;

    bool fits(std::span<const uint8_t> buffer) const { return length <= buffer.size(); }
};

/// A non-blocking IPv4 datagram socket. Sending and receiving may happen on two threads at once; opening and closing
/// may not overlap either.
class UdpSocket {
public:
    /// False when the system has no socket to give.
    bool open();
    void close() { descriptor_ = {}; }
    bool is_open() const { return bool(descriptor_); }
    /// Readable while a datagram waits.
    Handle handle() const { return descriptor_.handle(); }

    /// Port 0 lets the system choose. An address in use is refused: the socket does not share ports.
    bool bind(Ipv4Endpoint local);
    std::optional<Ipv4Endpoint> local_endpoint() const;
    bool enable_broadcast();

    /// The number of bytes sent, or -1.
    int send_to(std::span<const uint8_t> bytes, Ipv4Endpoint destination);
    /// The next datagram, copied into the buffer as far as it fits; nothing when none waits or on an error.
    std::optional<ReceivedDatagram> receive(std::span<uint8_t> buffer);

private:
    Descriptor descriptor_;
};

/// A TCP connection that never blocks once it is made, and never raises SIGPIPE.
class TcpConnection {
public:
    enum class Read { data, nothing_yet, closed };
    struct ReadResult {
        Read state = Read::nothing_yet;
        std::size_t length = 0;
    };

    enum class Connect { connected, no_socket, failed, buffer_refused };

    TcpConnection() = default;
    /// Takes over a connected, non-blocking socket.
    explicit TcpConnection(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}

    /// Connects within the time limit, or until `cancel` becomes readable. A receive buffer above 0 is asked for
    /// before; the system may raise it to its least.
    Connect connect(Ipv4Endpoint peer, int timeout_ms, Handle cancel = no_handle, int receive_buffer = 0);
    void close() { descriptor_ = {}; }
    bool is_open() const { return bool(descriptor_); }
    /// Readable while bytes wait, and for good once the peer has closed.
    Handle handle() const { return descriptor_.handle(); }

    /// The number of bytes sent, or -1; a full send buffer sends only part.
    int send(std::span<const uint8_t> bytes);
    ReadResult read(std::span<uint8_t> buffer);

private:
    Descriptor descriptor_;
};

/// The first IPv4 address of a host name or a dotted address; nothing when it does not resolve.
std::optional<uint32_t> resolve_ipv4(const std::string& host);

/// Waits for TCP connections.
class TcpListener {
public:
    bool listen(Ipv4Endpoint local);
    /// Readable while a connection waits.
    Handle handle() const { return descriptor_.handle(); }
    /// The next connection, or nothing when none waits.
    std::optional<TcpConnection> accept();

private:
    Descriptor descriptor_;
};

} // namespace platform
