#pragma once

#include "readers.h"

/// The datagram interfaces, running, each with a script hook that uses what arrives.
std::vector<FuzzedReader> datagram_peers();
