/*
 * Creates the settings at the first call; later calls share that object.
 */
#include "editor/view/editor_settings.h"

PnxConfig& editor_settings()
{
    static PnxConfig settings;
    return settings;
}

PnxConfigGroup& settings_group(const PnxKey& name)
{
    return *editor_settings().get_or_add_group(name);
}
