#pragma once

#include "config/config.h"

/// The only copy of "tva.ini" in the process. It is empty and nameless until the program names and reads it.
PnxConfig& editor_settings();

/// A section of the settings, which is added when it is missing.
PnxConfigGroup& settings_group(const PnxKey& name);
