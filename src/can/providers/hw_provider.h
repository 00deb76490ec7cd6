#pragma once

#include "can/can_settings.h"
#include "can/providers/hw_channel.h"

#include <QString>

#include <memory>
#include <vector>

class CANhwProvider;

/// A channel that a provider has found.
struct CanChannelInfo {
    QString name{}; ///< unique; configurations store it
    QString card_name{};
    int channel_on_card = 0;
    uint32_t serial_number = 0; ///< 0 when the card has none
    CanBusKind bus = CanBusKind::can;
    CANhwProvider* provider = nullptr; ///< set by `CANhwProvider::enumerate_all`
};

/// Gives access to one family of CAN and LIN hardware. Providers and the lists are used on the GUI thread.
class CANhwProvider {
public:
    struct OpenResult {
        std::unique_ptr<CANhwChannel> channel{}; ///< null on a failure
        CanHwStatus status = CanHwStatus::Success;
    };

    CANhwProvider(QString short_name, QString title) : short_name_(std::move(short_name)), title_(std::move(title)) {}
    virtual ~CANhwProvider() = default;

    const QString& short_name() const { return short_name_; }
    const QString& title() const { return title_; }

    virtual void initialize_driver() {}
    virtual void deinitialize_driver() {}
    virtual std::vector<CanChannelInfo> enumerate_channels() = 0;
    /// Opens one of its channels and goes on the bus.
    virtual OpenResult create_channel(const CanChannelInfo& channel, const CanSettings& settings) = 0;

    // The program's providers, in the order of their registration

    static CANhwProvider& add_to_list(std::unique_ptr<CANhwProvider> provider);
    /// Deletes the provider and forgets its channels.
    static void remove_from_list(const CANhwProvider& provider);
    static const std::vector<std::unique_ptr<CANhwProvider>>& providers();

    static void initialize_all();
    static void deinitialize_all();
    /// Builds the list of channels anew.
    static void enumerate_all();
    static const std::vector<CanChannelInfo>& channels();
    /// Null when there is none; valid until the next enumeration.
    static const CanChannelInfo* find_channel(const QString& name);

private:
    QString short_name_;
    QString title_;
};
