#pragma once

class ZelSignalIfRegistry;

/// Attaches the settings dialogs of "GIO", "Udp", "PSC-ETH", "MSXE3011" and "Usb".
void register_target_dialogs(ZelSignalIfRegistry& registry);
