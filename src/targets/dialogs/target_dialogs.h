#pragma once

class ZelSignalIfRegistry;

/// Attaches the settings dialogs of "GIO", "Udp" and "PSC-ETH".
void register_target_dialogs(ZelSignalIfRegistry& registry);
