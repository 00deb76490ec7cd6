#pragma once

class ZelSignalIfRegistry;

/// Appends the types "GIO", "Udp", "PSC-ETH" and "OPCCLIENT".
void register_target_interface_types(ZelSignalIfRegistry& registry);
