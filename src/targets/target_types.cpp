/*
 * Fills the registry with one entry for each interface type of the targets, keyed by the class's
 * `type_key` and carrying the texts to show and a factory. UDP and GIO pass their own `create`
 * function, the others an instance of the `make_interface` template. The texts are translated
 * while this runs, so a translator has to be installed beforehand to have an effect on them.
 */
#include "targets/target_types.h"

#include "interfaces/signal_if_type.h"
#include "targets/gio_if.h"
#include "targets/lj_if.h"
#include "targets/msx_if.h"
#include "targets/opc_if.h"
#include "targets/psceth_if.h"
#include "targets/udp_if.h"
#include "targets/usb_if.h"

void register_target_interface_types(ZelSignalIfRegistry& registry)
{
    // The texts of UDP and GIO are looked up in the translation context of ZelPacketIf, the others
    // in that of their own class; a translation filed under another context is not found.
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
                     .factory = make_interface<ZelPscEthIf>});
    registry.append({.name = ZelMsxIf::type_key,
                     .title = ZelMsxIf::tr("MSX-E3011"),
                     .description = ZelMsxIf::tr("Interface MSX-E3011 Module"),
                     .factory = make_interface<ZelMsxIf>});
    registry.append({.name = ZelUsbIf::type_key,
                     .title = ZelUsbIf::tr("USB Interface"),
                     .description = ZelUsbIf::tr("USB Interface"),
                     .factory = make_interface<ZelUsbIf>});
    // Besides the factory this type hands over a pair of static functions for setting up and
    // tearing down; entries that don't name these fields leave them at their defaults.
    registry.append({.name = ZelOpcWtIf::type_key,
                     .title = ZelOpcWtIf::tr("OPC Client Interface"),
                     .description = ZelOpcWtIf::tr("OPC Client Interface"),
                     .factory = make_interface<ZelOpcWtIf>,
                     .global_init = ZelOpcWtIf::global_init,
                     .global_exit = ZelOpcWtIf::global_exit});
    registry.append({.name = ZelLjIf::type_key,
                     .title = ZelLjIf::tr("LABJACK-U3"),
                     .description = ZelLjIf::tr("Interface LabJAck U3 Module"),
                     .factory = make_interface<ZelLjIf>,
                     .global_init = ZelLjIf::initialize,
                     .global_exit = ZelLjIf::cleanup,
                     .list_hardware = ZelLjIf::list_hardware});
}
