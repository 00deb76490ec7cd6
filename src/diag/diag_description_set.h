#pragma once

#include "ecudesc/model/workspace.h"

/// What the diagnostics interface measures with: everything read from its description files, the group (an ODX base
/// variant or an A2L module) chosen from it, and the protocol and transport chosen for the bus.
///
/// The references keep the elements alive for whoever copied them, also after a reload replaced the set.
struct DiagDescriptionSet {
    PhRef<PhWorkspace> workspace;
    PhRef<PhLayer> group;
    PhRef<PhProtocol> protocol;
    PhRef<PhTransport> transport;
};

/// Chooses the first base variant or module, depth first, else the first top layer, and the group's first protocol of
/// a measurement kind. Answers -1 only for an empty workspace.
int diag_select_group(DiagDescriptionSet& set);

/// The layer of that short name at any depth, or null.
PhLayer* diag_find_group(const DiagDescriptionSet& set, std::string_view name);

/// Protocols that the interface can speak.
bool diag_is_measurement_protocol(PhProtocolType type);
