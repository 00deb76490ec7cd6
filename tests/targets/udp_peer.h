#pragma once

#include "platform/ip_socket.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace test_support {

constexpr uint32_t loopback(uint8_t last, uint8_t third = 20)
{
    return 0x7f000000u | uint32_t(third) << 8 | last;
}

/// The other end of a datagram interface.
class UdpPeer {
public:
    explicit UdpPeer(platform::Ipv4Endpoint at) : endpoint_(at)
    {
        EXPECT_TRUE(socket_.open() && socket_.bind(at)) << "cannot bind the peer";
    }

    platform::Ipv4Endpoint endpoint() const { return endpoint_; }

    int send(const std::vector<uint8_t>& bytes, platform::Ipv4Endpoint to) { return socket_.send_to(bytes, to); }

    /// Null when nothing arrives in time.
    std::optional<std::vector<uint8_t>> receive(int timeout_ms = 5000)
    {
        const platform::Handle handles[] = {socket_.handle()};
        if (platform::wait_for_any(handles, timeout_ms) != 0)
            return std::nullopt;
        std::vector<uint8_t> buffer(65536);
        const auto datagram = socket_.receive(buffer);
        if (!datagram)
            return std::nullopt;
        last_sender = datagram->sender;
        buffer.resize(datagram->length);
        return buffer;
    }

    platform::Ipv4Endpoint last_sender;

private:
    platform::Ipv4Endpoint endpoint_;
    platform::UdpSocket socket_;
};

inline std::vector<uint8_t> counting_bytes(std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i * 7 + 1);
    return bytes;
}

} // namespace test_support
