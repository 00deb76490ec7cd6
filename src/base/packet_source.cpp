#include "base/packet_source.h"

#include <algorithm>

void ZelPacketSource::add_listener(ZelPacketListener& listener)
{
    const std::scoped_lock lock(mutex_);
    if (std::ranges::find(listeners_, &listener) == listeners_.end())
        listeners_.push_back(&listener);
}

void ZelPacketSource::remove_listener(ZelPacketListener& listener)
{
    const std::scoped_lock lock(mutex_);
    std::erase(listeners_, &listener);
}

void ZelPacketSource::notify(ZelPacket& packet)
{
    const std::scoped_lock lock(mutex_);
    for (ZelPacketListener* listener : listeners_)
        listener->on_packet(packet);
}
