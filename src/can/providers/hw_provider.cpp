#include "can/providers/hw_provider.h"

namespace {

std::vector<std::unique_ptr<CANhwProvider>>& provider_list()
{
    static std::vector<std::unique_ptr<CANhwProvider>> list;
    return list;
}

std::vector<CanChannelInfo>& channel_list()
{
    static std::vector<CanChannelInfo> list;
    return list;
}

} // namespace

CANhwProvider& CANhwProvider::add_to_list(std::unique_ptr<CANhwProvider> provider)
{
    return *provider_list().emplace_back(std::move(provider));
}

void CANhwProvider::remove_from_list(const CANhwProvider& provider)
{
    std::erase_if(channel_list(), [&](const CanChannelInfo& channel) { return channel.provider == &provider; });
    std::erase_if(provider_list(), [&](const auto& listed) { return listed.get() == &provider; });
}

const std::vector<std::unique_ptr<CANhwProvider>>& CANhwProvider::providers()
{
    return provider_list();
}

void CANhwProvider::initialize_all()
{
    for (const auto& provider : providers())
        provider->initialize_driver();
}

void CANhwProvider::deinitialize_all()
{
    channel_list().clear();
    for (const auto& provider : providers())
        provider->deinitialize_driver();
}

void CANhwProvider::enumerate_all()
{
    channel_list().clear();
    for (const auto& provider : providers()) {
        for (CanChannelInfo& channel : provider->enumerate_channels()) {
            channel.provider = provider.get();
            channel_list().push_back(std::move(channel));
        }
    }
}

const std::vector<CanChannelInfo>& CANhwProvider::channels()
{
    return channel_list();
}

const CanChannelInfo* CANhwProvider::find_channel(const QString& name)
{
    const auto found = std::ranges::find(channels(), name, &CanChannelInfo::name);
    return found == channels().end() ? nullptr : &*found;
}
