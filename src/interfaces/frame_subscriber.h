#pragma once

#include "base/listener_list.h"
#include "base/timestamp.h"

#include <array>
#include <cstdint>
#include <span>

/// Selects the frames that a subscriber gets. CAN uses {identifier, with bit 31 when extended}.
using ZelFrameKey = std::array<uint32_t, 4>;

/// The key under which the packet interfaces (UDP, GIO, USB) dispatch everything they receive.
inline constexpr ZelFrameKey packet_frame_key{1, 0, 0, 0};

/// What is known about a frame besides its data.
struct ZelFrameRecord {
    uint32_t id = 0;             ///< bus identifier or slot
    uint32_t flags = 0;          ///< in the coding of the dispatching interface
    uint32_t sender_address = 0; ///< IPv4 address of a datagram's sender, in host byte order; else 0
    uint16_t sender_port = 0;
};

/// Receives the frames of one key from an interface, on the thread that dispatches them.
class ZelFrameSubscriber {
public:
    explicit ZelFrameSubscriber(ZelFrameKey key) : key_(key) {}
    virtual ~ZelFrameSubscriber() = default;

    const ZelFrameKey& key() const { return key_; }

    virtual void receive(std::span<const uint8_t> data, ZelTimestamp time, const ZelFrameRecord& record) = 0;

private:
    ZelFrameKey key_;
};

/// The frame subscribers of an interface. Every operation may be called from any thread, also from `receive`.
class ZelFrameSubscriberList : public ZelListenerList<ZelFrameSubscriber> {
public:
    void dispatch(std::span<const uint8_t> data, ZelTimestamp time, const ZelFrameRecord& record,
                  const ZelFrameKey& key);
};
