#include "can/registration.h"

#include "can/can_if.h"
#include "can/providers/library_providers.h"
#include "can/providers/provider_kvaser.h"

void register_can_interface_types(ZelSignalIfRegistry& registry)
{
    registry.append({.name = "CAN",
                     .title = ZelCanIf::tr("CAN Interface"),
                     .description = ZelCanIf::tr("CAN Interface to KVASER CAN Hardware"),
                     .factory = ZelCanIf::build,
                     .global_init = ZelCanIf::global_init,
                     .global_exit = ZelCanIf::global_exit,
                     .enumerate = ZelCanIf::enumerate,
                     .list_hardware = ZelCanIf::list_hardware});
    registry.append({.name = "CAN-RX",
                     .title = ZelCanIf::tr("CAN Interface (Receive only)"),
                     .description = ZelCanIf::tr("CAN Interface (Receive only) to KVASER CAN Hardware"),
                     .factory = ZelCanIf::build_receive_only,
                     .global_init = ZelCanIf::global_init,
                     .global_exit = ZelCanIf::global_exit,
                     .enumerate = ZelCanIf::enumerate});
    registry.append({.name = "LIN",
                     .title = ZelCanIf::tr("LIN Interface"),
                     .description = ZelCanIf::tr("LIN Interface to KVASER DRVlin Cable"),
                     .factory = ZelCanIf::build_lin,
                     .global_init = ZelCanIf::global_init,
                     .global_exit = ZelCanIf::global_exit});
}

void register_can_providers()
{
    static bool is_registered = false;
    if (std::exchange(is_registered, true))
        return;
    CANhwProvider::add_to_list(std::make_unique<CANhwProviderKvaser>());
    CANhwProvider::add_to_list(std::make_unique<CANhwProviderVector>());
    CANhwProvider::add_to_list(std::make_unique<CANhwProviderDS>());
    CANhwProvider::add_to_list(std::make_unique<CANhwProviderQuorCAN>());
    CANhwProvider::add_to_list(std::make_unique<CANhwProviderCaetec>());
    CANhwProvider::add_to_list(std::make_unique<CANhwProviderPeak>());
}
