/*
 * Wraps non-blocking IPv4 sockets for datagrams, connections and listening. Endpoints hold address
 * and port in the processor's byte order and are converted only where they pass to or from the
 * system. Apart from connecting, which waits in poll with a deadline, the socket calls return at
 * once, and a caller waits on the handle before trying again. Opening, connecting or listening
 * anew replaces the descriptor, which closes the socket held before.
 */
#include "platform/ip_socket.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform {

namespace {

sockaddr_in socket_address(Ipv4Endpoint endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    address.sin_addr.s_addr = htonl(endpoint.address);
    return address;
}

Ipv4Endpoint endpoint_of(const sockaddr_in& address)
{
    return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

const sockaddr* generic(const sockaddr_in& address)
{
    return reinterpret_cast<const sockaddr*>(&address);
}

sockaddr* generic(sockaddr_in& address)
{
    return reinterpret_cast<sockaddr*>(&address);
}

bool set_option(Handle handle, int level, int option, int value)
{
    return setsockopt(handle, level, option, &value, sizeof value) == 0;
}

} // namespace

bool UdpSocket::open()
{
    descriptor_ = Descriptor(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP));
    return is_open();
}

bool UdpSocket::bind(Ipv4Endpoint local)
{
    const sockaddr_in address = socket_address(local);
    return is_open() && ::bind(handle(), generic(address), sizeof address) == 0;
}

// After binding to port 0 this tells the port that the system chose.
std::optional<Ipv4Endpoint> UdpSocket::local_endpoint() const
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (!is_open() || getsockname(handle(), generic(address), &size) != 0 || address.sin_family != AF_INET)
        return std::nullopt;
    return endpoint_of(address);
}

bool UdpSocket::enable_broadcast()
{
    return is_open() && set_option(handle(), SOL_SOCKET, SO_BROADCAST, 1);
}

// The answer is -1 also when the send buffer is full, since the socket does not wait for room.
int UdpSocket::send_to(std::span<const uint8_t> bytes, Ipv4Endpoint destination)
{
    const sockaddr_in address = socket_address(destination);
    const ssize_t sent = sendto(handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL, generic(address), sizeof address);
    return sent < 0 ? -1 : int(sent);
}

// Nothing is returned both when no datagram waits and when the call fails. The length may exceed
// the buffer: 2000 bytes received into 1500 answer 2000, with only the first 1500 stored, so
// compare it with the buffer's size before using it.
std::optional<ReceivedDatagram> UdpSocket::receive(std::span<uint8_t> buffer)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    // With MSG_TRUNC the call tells the datagram's real length, so that one cut to the buffer can be recognised.
    ssize_t length = 0;
    do {
        length = recvfrom(handle(), buffer.data(), buffer.size(), MSG_TRUNC, generic(address), &size);
    } while (length < 0 && errno == EINTR);
    if (length < 0)
        return std::nullopt;
    return ReceivedDatagram{std::size_t(length), endpoint_of(address)};
}

TcpConnection::Connect TcpConnection::connect(Ipv4Endpoint peer, int timeout_ms, Handle cancel, int receive_buffer)
{
    descriptor_ = Descriptor(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!is_open())
        return Connect::no_socket;
    // Set before connecting, because TCP agrees on the scale of its receive window in the
    // handshake. A value of 0 or less keeps the system's default.
    if (receive_buffer > 0 &&
        setsockopt(handle(), SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer) != 0) {
        close();
        return Connect::buffer_refused;
    }
    // Small pieces go out without waiting to be joined with later ones. The result is ignored,
    // since a connection works without the option too.
    set_option(handle(), IPPROTO_TCP, TCP_NODELAY, 1);
    const sockaddr_in address = socket_address(peer);
    if (::connect(handle(), generic(address), sizeof address) == 0)
        return Connect::connected;
    // A non-blocking connect normally reports EINPROGRESS and goes on in the background; any other
    // error is final.
    if (errno != EINPROGRESS) {
        close();
        return Connect::failed;
    }

    const QDeadlineTimer deadline(timeout_ms, Qt::PreciseTimer);
    std::array<pollfd, 2> entries{pollfd{.fd = handle(), .events = POLLOUT, .revents = 0},
                                  pollfd{.fd = cancel, .events = POLLIN, .revents = 0}};
    int ready = 0;
    do {
        // Without a cancel handle only the first entry is polled, and the second keeps its
        // `revents` of 0 for the test below. The time left is worked out anew after each
        // interruption by a signal.
        ready = poll(entries.data(), cancel == no_handle ? 1 : 2, int(deadline.remainingTime()));
    } while (ready < 0 && errno == EINTR);

    int error = 0;
    socklen_t size = sizeof error;
    // Being writable only says that the attempt is over; SO_ERROR tells whether it succeeded. A
    // cancel wins even over a connection made at the same moment, and its handle is not read, so
    // the signal stays set.
    if (ready <= 0 || entries[1].revents != 0 || entries[0].revents == 0 ||
        getsockopt(handle(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        close();
        return Connect::failed;
    }
    return Connect::connected;
}

// May take fewer bytes than given, so the caller has to send the rest. A full send buffer answers
// -1 like a broken connection; `errno` tells them apart.
int TcpConnection::send(std::span<const uint8_t> bytes)
{
    ssize_t sent = 0;
    do {
        sent = ::send(handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent < 0 ? -1 : int(sent);
}

// The end of the peer's stream and every error but "nothing there yet" read as closed, while the
// descriptor stays open. The buffer must not be empty: recv would answer 0, which stands for the
// end of the stream here.
TcpConnection::ReadResult TcpConnection::read(std::span<uint8_t> buffer)
{
    if (!is_open())
        return {Read::closed};
    ssize_t length = 0;
    do {
        length = recv(handle(), buffer.data(), buffer.size(), 0);
    } while (length < 0 && errno == EINTR);
    if (length > 0)
        return {Read::data, std::size_t(length)};
    if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return {Read::nothing_yet};
    return {Read::closed};
}

bool TcpListener::listen(Ipv4Endpoint local)
{
    descriptor_ = Descriptor(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    const sockaddr_in address = socket_address(local);
    // Connections of an earlier listener on the port may still wait out their close.
    if (descriptor_ && set_option(handle(), SOL_SOCKET, SO_REUSEADDR, 1) &&
        ::bind(handle(), generic(address), sizeof address) == 0 && ::listen(handle(), 4) == 0)
        return true;
    // Closes the half-prepared socket, so that a failed call leaves no listener behind.
    descriptor_ = {};
    return false;
}

std::optional<TcpConnection> TcpListener::accept()
{
    // The flags are given again because an accepted socket does not inherit them from the
    // listener. No waiting connection and a failure both give nothing.
    Descriptor accepted(accept4(handle(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!accepted)
        return std::nullopt;
    set_option(accepted.handle(), IPPROTO_TCP, TCP_NODELAY, 1);
    return TcpConnection(std::move(accepted));
}

std::optional<uint32_t> resolve_ipv4(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo would list each address once per type. Only the first
    // result is used, and the lookup may block for as long as the name service takes.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    // Copied out before the list that holds it is freed.
    const uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return address;
}

} // namespace platform
