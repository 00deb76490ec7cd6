#pragma once

#include "can/providers/hw_provider.h"

struct VirtualBus;

/// The provider that needs no library: the virtual cards, and then the kernel's CAN network devices.
class CANhwProviderKvaser final : public CANhwProvider {
public:
    CANhwProviderKvaser();

    std::vector<CanChannelInfo> enumerate_channels() override;
    OpenResult create_channel(const CanChannelInfo& channel, const CanSettings& settings) override;

private:
    struct VirtualCard {
        QString name;
        CanBusKind kind;
        std::shared_ptr<VirtualBus> bus;
    };

    std::vector<VirtualCard> virtual_cards_;
};
