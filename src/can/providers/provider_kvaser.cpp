#include "can/providers/provider_kvaser.h"

#include "can/providers/kernel_channel.h"
#include "can/providers/virtual_lin_channel.h"

namespace {

constexpr int channels_per_virtual_card = 2;

CANhwProvider::OpenResult open_kernel_device(const QString& name, const CanSettings& settings)
{
    platform::CanSocket socket;
    const CanHwStatus status = KernelCanChannel::status_of(socket.open(name.toStdString(), settings.canfd));
    if (status != CanHwStatus::Success)
        return {.status = status};
    return {std::make_unique<KernelCanChannel>(std::move(socket))};
}

} // namespace

CANhwProviderKvaser::CANhwProviderKvaser()
    : CANhwProvider("Kvaser", "Kvaser CAN Hardware"),
      virtual_cards_{
          {"Virtual #1", CanBusKind::can, std::make_shared<VirtualBus>()},
          {"Virtual #2", CanBusKind::can, std::make_shared<VirtualBus>()},
          {"Virtual LIN #1", CanBusKind::lin, std::make_shared<VirtualBus>()},
      }
{
}

std::vector<CanChannelInfo> CANhwProviderKvaser::enumerate_channels()
{
    std::vector<CanChannelInfo> channels;
    for (const VirtualCard& card : virtual_cards_) {
        for (int number = 1; number <= channels_per_virtual_card; ++number) {
            channels.push_back({.name = QString("%1 (Channel %2)").arg(card.name).arg(number),
                                .card_name = card.name,
                                .channel_on_card = number,
                                .bus = card.kind});
        }
    }
    for (const platform::CanDevice& device : platform::list_can_devices()) {
        channels.push_back({.name = QString::fromStdString(device.name),
                            .card_name = QString::fromStdString(device.driver.empty() ? device.name : device.driver),
                            .channel_on_card = device.port + 1,
                            .serial_number = device.serial_number});
    }
    return channels;
}

CANhwProvider::OpenResult CANhwProviderKvaser::create_channel(const CanChannelInfo& channel,
                                                              const CanSettings& settings)
{
    const auto card = std::ranges::find(virtual_cards_, channel.card_name, &VirtualCard::name);
    if (card == virtual_cards_.end())
        return open_kernel_device(channel.name, settings);
    if (card->kind == CanBusKind::lin)
        return {std::make_unique<VirtualLinChannel>(card->bus, settings)};
    return {std::make_unique<VirtualCanChannel>(card->bus)};
}
