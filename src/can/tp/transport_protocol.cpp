#include "can/tp/transport_protocol.h"

#include "can/tp/iso_tp.h"
#include "can/tp/j1939_tp.h"
#include "can/tp/vw_tp20.h"

#include <deque>

namespace {

std::deque<ZelTransportProtocolType>& types()
{
    static std::deque<ZelTransportProtocolType> all;
    return all;
}

} // namespace

void ZelTransportProtocolType::register_type(ZelTransportProtocolType type)
{
    if (!find(type.key))
        types().push_back(std::move(type));
}

const ZelTransportProtocolType* ZelTransportProtocolType::find(const QString& key)
{
    const auto found = std::ranges::find(types(), key, &ZelTransportProtocolType::key);
    return found == types().end() ? nullptr : &*found;
}

void register_transport_protocols()
{
    const ZelTransportProtocolType all[] = {
        {"ISO-15765", "ISOTP", "ISO15765-Transport Protocol", isotp_create},
        {"ISO", "ISOTP", "ISO15765-Transport Protocol", isotp_create},
        {"IVLAN", "IVLAN", "GM IVLAN"},
        {"VWTP-1.6", "VWTP-1.6", "Volkswagen Transport Protocol V1.6"},
        {"VWTP-2.0", "VWTP-2.0", "Volkswagen Transport Protocol V2.0", vwtp20_create},
        {"J1939", "J1939", "SAE J1939 Transport Protocol", j1939tp_create},
        {"SIMPLE", "SIMPLE", "ISO15765-Transport Protocol"},
    };
    for (const ZelTransportProtocolType& type : all)
        ZelTransportProtocolType::register_type(type);
}
