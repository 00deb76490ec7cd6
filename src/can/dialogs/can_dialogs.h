#pragma once

class ZelSignalIfRegistry;

/// Gives the registered types "CAN", "CAN-RX" and "LIN" their configuration dialogs.
void register_can_dialogs(ZelSignalIfRegistry& registry);
