#pragma once

#include "readers.h"

/// The measuring module's web service client and the power supply's interface, against peers that answer what the
/// input holds.
std::vector<FuzzedReader> service_peers();
