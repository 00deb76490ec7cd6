#pragma once

class ZelSignalIfRegistry;

/// Appends the interface types "CAN", "CAN-RX" and "LIN".
void register_can_interface_types(ZelSignalIfRegistry& registry);

/// Appends the six hardware providers. A second call adds nothing.
void register_can_providers();
