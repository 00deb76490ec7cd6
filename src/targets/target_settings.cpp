/*
 * Files a script's packet hook with the compiler once the hook name, the declared structure and
 * the filed hooks have been checked in turn. A refusal therefore leaves the compiler without the
 * hook and without a meaning for `this`.
 */
#include "targets/target_settings.h"

#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "targets/targets_log.h"

int bind_record_hook(ZelSignalIf& interface, std::string_view hook_name, ZelSignalIfCompiler* compiler,
                     const char* struct_name, const char* variable)
{
    if (hook_name.empty())
        return -1;
    if (hook_name != struct_name)
        return 0;
    ScriptHost& script = interface.script_host();
    const auto* packet_struct = script.runtime().symbols().find<ScriptStruct>(struct_name);
    if (!packet_struct) {
        qCDebug(targets_log, "Struct '%s' not found", struct_name);
        return -1;
    }
    // Packet hooks share one address, so a hook of the record kind found there means the script
    // defines it twice.
    if (script.find_script_trigger(record_hook_address, script_trigger_kind::record))
        return compiler->refuse(ZelSignalIf::tr("There is an 'on %1' hook already").arg(struct_name));
    compiler->add_hook(script_trigger_kind::record, struct_name, record_hook_address);
    compiler->define_this(variable, packet_struct);
    return 0;
}
