#pragma once

// What the network targets share in their settings and their script hooks.

#include "config/config_group.h"
#include "interfaces/notification.h"
#include "interfaces/signal_if.h"

#include <string_view>

class ZelSignalIfCompiler;

/// The kept settings with the interface's activation and script file.
template <class Settings>
Settings target_settings(const ZelSignalIf& interface, Settings kept)
{
    kept.active = interface.is_active();
    kept.script_file = interface.script_file();
    return kept;
}

/// Takes settings with an `active` flag and a `script_file` over into `kept`, compiling a script file that differs.
/// True when anything changed, which is announced unless `announce` is false.
template <class Settings>
bool apply_target_settings(ZelSignalIf& interface, Settings& kept, const Settings& settings, bool announce = true)
{
    if (settings == target_settings(interface, kept))
        return false;
    kept = settings;
    kept.script_file.clear();
    if (settings.script_file != interface.script_file())
        interface.load_script(settings.script_file);
    interface.set_active(settings.active);
    if (announce && interface.notification())
        interface.notification()->emit_interface_configuration_changed(interface.name());
    return true;
}

/// The addresses, the ports and whether the local port is meant, in the order of the configuration files.
template <class Settings>
void write_connection_keys(PnxConfigGroup& group, const Settings& settings)
{
    group.write_string("remote_ip_address", settings.remote_address);
    group.write_string("local_ip_address", settings.local_address);
    group.write_int("remote_port_number", settings.remote_port);
    group.write_int("local_port_number", settings.local_port);
    group.write_bool("local_port_valid", settings.local_port_valid);
}

/// Serves the hook named after the interface's packet structure: its block sees `variable` as `this`. Other hooks
/// are accepted and never run; an empty name is refused.
int bind_record_hook(ZelSignalIf& interface, std::string_view hook_name, ZelSignalIfCompiler* compiler,
                     const char* struct_name, const char* variable);
/// Where the packet hook is filed: it serves every packet.
constexpr uint32_t record_hook_address = 0;
