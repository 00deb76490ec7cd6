#pragma once

#include "can/can_settings.h"
#include "can/providers/virtual_channel.h"

/// A master or a slave on a virtual LIN bus. A master's header is answered at once from the response entries of all
/// channels, and every channel checks the checksum by its own settings. Two answers to one header collide, which all
/// see as a wrong checksum.
class VirtualLinChannel final : public VirtualChannel {
public:
    VirtualLinChannel(std::shared_ptr<VirtualBus> bus, const CanSettings& settings);
    ~VirtualLinChannel() override;

    /// A slave can send nothing but a wake-up.
    CanHwStatus write(const CanFrame& frame) override;
    CanHwStatus set_lin_response(const CanFrame& frame) override;

private:
    static VirtualLinChannel& as_lin(VirtualChannel* channel) { return static_cast<VirtualLinChannel&>(*channel); }

    uint8_t checksum_of(const CanFrame& frame) const;
    void transfer(const CanFrame& request, CanFrame on_bus);
    void broadcast(const CanFrame& request, const CanFrame& on_bus);

    const bool is_master_;
    const std::bitset<CanSettings::lin_id_count> enhanced_ids_;
    std::array<CanFrame, CanSettings::lin_id_count> responses_; ///< none where the length is 0; under the bus's lock
};
