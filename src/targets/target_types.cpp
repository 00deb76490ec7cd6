#include "targets/target_types.h"

#include "interfaces/signal_if_type.h"
#include "targets/gio_if.h"
#include "targets/psceth_if.h"
#include "targets/udp_if.h"

void register_target_interface_types(ZelSignalIfRegistry& registry)
{
    registry.append({.name = ZelUdpIf::type_key,
                     .title = ZelPacketIf::tr("UDP Interface"),
                     .description = ZelPacketIf::tr("UDP Interface"),
                     .factory = ZelUdpIf::create});
    registry.append({.name = ZelGioIf::type_key,
                     .title = ZelPacketIf::tr("GIO Interface"),
                     .description = ZelPacketIf::tr("GIO Interface"),
                     .factory = ZelGioIf::create});
    registry.append({.name = ZelPscEthIf::type_key,
                     .title = ZelPscEthIf::tr("PSC-ETH Interface"),
                     .description = ZelPscEthIf::tr("PSC-ETH Interface"),
                     .factory = ZelPscEthIf::create});
}
