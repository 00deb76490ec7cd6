#pragma once

class ZelSignalIfRegistry;

/// Appends the types "GIO", "Udp", "PSC-ETH", "MSXE3011", "Usb", "OPCCLIENT" and "LABJACK-U3".
void register_target_interface_types(ZelSignalIfRegistry& registry);
