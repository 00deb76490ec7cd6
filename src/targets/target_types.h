#pragma once

class ZelSignalIfRegistry;

/// Appends the types "GIO", "Udp", "PSC-ETH", "MSXE3011" and "Usb".
void register_target_interface_types(ZelSignalIfRegistry& registry);
