#pragma once

#include "diag/diag_value_codec.h"
#include "diag/masters/ccp_master.h"
#include "diag/masters/kwp_tamberlo.h"
#include "diag/masters/xcp_master.h"

class ZelDiagIf;
class ZelSignalRegistration;

/// The protocol masters, sending through the diagnostics interface.
template <class Master>
class DiagMaster final : public Master {
public:
    template <class... Arguments>
    explicit DiagMaster(ZelDiagIf& owner, Arguments&&... arguments)
        : Master(std::forward<Arguments>(arguments)...), owner_(owner)
    {
    }

    int transmit(std::span<const uint8_t> packet) override;

private:
    ZelDiagIf& owner_;
};

using DiagXcpMaster = DiagMaster<XcpMaster>;
using DiagCcpMaster = DiagMaster<CcpMaster>;
using DiagKwpMaster = DiagMaster<KwpTamberlo>;

/// Hands the values of one event-measured signal from the DTOs to the signal's consumers, on the bus's thread.
class DiagDaqEntry final : public DaqEntry {
public:
    DiagDaqEntry(ZelSignalRegistration& registration, const PhEntity& entity, PhByteOrder protocol_order,
                 uint32_t event_channel, uint32_t address, uint32_t extension);

    void store(std::span<const uint8_t> bytes, EcuTime time) override;

private:
    ZelSignalRegistration& registration_;
    DiagValueCodec codec_;
};
