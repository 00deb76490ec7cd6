#pragma once

#include "base/listener_list.h"
#include "base/packet.h"

class ZelPacketListener {
public:
    virtual ~ZelPacketListener() = default;

    /// Runs on the producer's thread: 0, or -1 when the packet could not be taken.
    virtual int on_packet(ZelPacket& packet) = 0;
};

/// Hands the packets of one kind to its listeners. Any thread may notify; listeners get one packet at a time, and may
/// add or remove listeners while they are called.
class ZelPacketSource {
public:
    /// The format outlives the source.
    ZelPacketSource(std::string name, const ZelPacketFormat& format) : name_(std::move(name)), format_(&format) {}

    const std::string& name() const { return name_; }
    const ZelPacketFormat& format() const { return *format_; }

    void add_listener(ZelPacketListener& listener) { listeners_.add(&listener); }
    /// Waits for a notification in progress, so that the listener may be destroyed afterwards.
    void remove_listener(ZelPacketListener& listener) { listeners_.remove(&listener); }
    void notify(ZelPacket& packet)
    {
        listeners_.for_each([&](ZelPacketListener& listener) { listener.on_packet(packet); });
    }

private:
    std::string name_;
    const ZelPacketFormat* format_;
    ZelListenerList<ZelPacketListener> listeners_;
};
