#pragma once

#include "interfaces/frame_subscriber.h"

#include <optional>

class EcuMaster;

/// Feeds the frames of one identifier, or the datagrams of a UDP interface, to a protocol handler, on the bus's
/// thread.
class DiagFrameReceiver final : public ZelFrameSubscriber {
public:
    DiagFrameReceiver(const ZelFrameKey& key, EcuMaster& handler) : ZelFrameSubscriber(key), handler_(handler) {}

    /// Datagrams from other senders than this one are ignored.
    void accept_only_from(uint32_t address) { sender_ = address; }

    void receive(std::span<const uint8_t> data, ZelTimestamp time, const ZelFrameRecord& record) override;

private:
    EcuMaster& handler_;
    std::optional<uint32_t> sender_;
};
