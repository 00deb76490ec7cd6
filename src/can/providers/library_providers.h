#pragma once

#include "can/providers/hw_provider.h"

#include <QLibrary>

/// A provider for hardware that is reached through its maker's library. It loads the library when that is installed,
/// but calls nothing in it, and so offers no channels.
class CANhwLibraryProvider : public CANhwProvider {
public:
    CANhwLibraryProvider(QString short_name, QString title, const QString& library_name);

    void initialize_driver() override;
    void deinitialize_driver() override;
    std::vector<CanChannelInfo> enumerate_channels() override { return {}; }
    OpenResult create_channel(const CanChannelInfo& channel, const CanSettings& settings) override;

private:
    const QString library_name_;
    std::unique_ptr<QLibrary> library_; ///< while loaded
};

struct CANhwProviderVector final : CANhwLibraryProvider {
    CANhwProviderVector() : CANhwLibraryProvider("Vector", "Vector CAN Hardware", "vxlapi") {}
};

struct CANhwProviderDS final : CANhwLibraryProvider {
    CANhwProviderDS() : CANhwLibraryProvider("dSPACE", "dSPACE DCI-CAN1", "DSCanApi10") {}
};

struct CANhwProviderQuorCAN final : CANhwLibraryProvider {
    CANhwProviderQuorCAN() : CANhwLibraryProvider("QuorCAN", "VLM X20 Console", "quorcan") {}
};

struct CANhwProviderCaetec final : CANhwLibraryProvider {
    CANhwProviderCaetec() : CANhwLibraryProvider("Caetec", "Caetec CAN-ETH Hardware", "canapi") {}
};

struct CANhwProviderPeak final : CANhwLibraryProvider {
    CANhwProviderPeak() : CANhwLibraryProvider("Peak", "PEAK CAN-Interfaces", "PCANBasic") {}
};
