#pragma once

#include "base/packet.h"

#include <mutex>

class ZelPacketListener {
public:
    virtual ~ZelPacketListener() = default;

    /// Runs on the producer's thread: 0, or -1 when the packet could not be taken.
    virtual int on_packet(ZelPacket& packet) = 0;
};

/// Hands the packets of one kind to its listeners. Any thread may notify; listeners get one packet at a time.
class ZelPacketSource {
public:
    /// The format outlives the source.
    ZelPacketSource(std::string name, const ZelPacketFormat& format) : name_(std::move(name)), format_(&format) {}

    const std::string& name() const { return name_; }
    const ZelPacketFormat& format() const { return *format_; }

    void add_listener(ZelPacketListener& listener);
    /// Waits for a notification in progress, so that the listener may be destroyed afterwards.
    void remove_listener(ZelPacketListener& listener);
    void notify(ZelPacket& packet);

private:
    std::string name_;
    const ZelPacketFormat* format_;
    std::mutex mutex_;
    std::vector<ZelPacketListener*> listeners_;
};
