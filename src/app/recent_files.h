#pragma once

#include "base/recent_list.h"

/// The most recently used configuration files, as the settings store keeps them from one run to the next.
ZelRecentList read_recent_files();
void write_recent_files(const ZelRecentList& recent);
