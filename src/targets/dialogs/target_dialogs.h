#pragma once

class ZelSignalIfRegistry;

/// Attaches the settings dialogs of "GIO", "Udp", "PSC-ETH", "MSXE3011", "Usb", "OPCCLIENT" and "LABJACK-U3".
void register_target_dialogs(ZelSignalIfRegistry& registry);
