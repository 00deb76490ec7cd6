#pragma once

class ZelSignalIfRegistry;

/// Appends the types "GIO", "Udp" and "PSC-ETH".
void register_target_interface_types(ZelSignalIfRegistry& registry);
