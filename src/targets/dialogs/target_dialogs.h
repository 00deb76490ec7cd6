#pragma once

class ZelSignalIfRegistry;

/// Attaches the settings dialogs of "GIO", "Udp", "PSC-ETH" and "OPCCLIENT".
void register_target_dialogs(ZelSignalIfRegistry& registry);
