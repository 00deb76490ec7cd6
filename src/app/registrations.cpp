#include "app/registrations.h"

#include "interfaces/signal_if_type.h"
#include "interfaces/system/system_if.h"
#include "interfaces/triggers/trigger_cond_type.h"
#include "logging/signals/dialogs/output_dialogs.h"
#include "netdb/file_format.h"

// The order within each registry is the order in which menus and lists offer its entries.

namespace {

void register_file_formats()
{
    register_network_database_formats();
    register_output_formats_with_dialogs();
}

void register_interface_types(ZelSignalIfRegistry& registry)
{
    registry.append(ZelSystemIf::type());
}

void register_window_types()
{
}

} // namespace

void register_everything()
{
    register_file_formats();
    register_trigger_condition_types();
    register_interface_types(ZelSignalIfRegistry::global());
    register_window_types();
}
