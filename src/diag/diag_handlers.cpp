#include "diag/diag_handlers.h"

#include "diag/diag_if.h"
#include "interfaces/signal_registration.h"

template <class Master>
int DiagMaster<Master>::transmit(std::span<const uint8_t> packet)
{
    return owner_.send_frame(packet) < 0 ? ecu_status::protocol_error : 0;
}

template class DiagMaster<XcpMaster>;
template class DiagMaster<CcpMaster>;
template class DiagMaster<KwpTamberlo>;

DiagDaqEntry::DiagDaqEntry(ZelSignalRegistration& registration, const PhEntity& entity, PhByteOrder protocol_order,
                           uint32_t event_channel, uint32_t address, uint32_t extension)
    : DaqEntry(event_channel, address, extension, uint32_t(DiagValueCodec(entity, protocol_order).byte_count())),
      registration_(registration), codec_(entity, protocol_order)
{
}

void DiagDaqEntry::store(std::span<const uint8_t> bytes, EcuTime time)
{
    if (!codec_.is_valid() || bytes.size() < codec_.byte_count())
        return;
    const ZelTimestamp at{int32_t(time.seconds), int32_t(time.microseconds)};
    registration_.notify_consumers(codec_.decode(bytes, at));
}
