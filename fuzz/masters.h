#pragma once

#include "readers.h"

/// The protocol masters, each against a simulated ECU whose answers the input damages.
std::vector<FuzzedReader> master_peers();
