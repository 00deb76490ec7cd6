#include "interfaces/scripting/trigger_variables.h"

#include "base/ascii.h"
#include "interfaces/log_format.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_if.h"
#include "interfaces/triggers/trigger_list.h"
#include "script/machine/script_call.h"

#include <algorithm>

namespace {

constexpr std::string_view declarations = R"(
int triggerSet (trigger t);
int triggerReset (trigger t);
)";

bool is_identifier(std::string_view name)
{
    return !name.empty() && is_identifier_start(name.front()) && std::ranges::all_of(name, is_identifier_character);
}

ScriptNative trigger_native(const ZelScriptRuntime& runtime, const char* name, void (ZelTrigger::*action)())
{
    return [&runtime, name, action](ScriptCall& call) {
        qCDebug(runtime_log, "%s: address=%u", name, call.address(0));
        const auto entry = runtime.trigger_map.find(call.address(0));
        if (entry != runtime.trigger_map.end())
            (entry->second->*action)();
        else
            qCDebug(runtime_log, "Trigger entry not found");
    };
}

// A name comes from a configuration file, and anything but an identifier could smuggle code into the script.
int add_trigger_variable(ZelScriptRuntime& runtime, ZelTrigger& trigger)
{
    const std::string name = trigger.name().toStdString();
    const int result = is_identifier(name) ? runtime.add_definitions("trigger " + name + ";") : -1;
    const auto address = runtime.address_of(name);
    if (result == 0 && address) {
        runtime.trigger_map[*address] = &trigger;
        return 0;
    }
    runtime.owner().log_error(ScriptHost::tr("The trigger name '%1' cannot be used in scripts.").arg(trigger.name()));
    return result != 0 ? result : -1;
}

} // namespace

int add_trigger_variables(ZelScriptRuntime& runtime)
{
    const ScriptNativeBinding natives[] = {
        {"triggerSet", trigger_native(runtime, "script_trigger_set", &ZelTrigger::set)},
        {"triggerReset", trigger_native(runtime, "script_trigger_reset", &ZelTrigger::reset)},
    };
    int result = runtime.add_definitions(declarations, natives);
    for (const auto& trigger : global_trigger_list()) {
        if (const int failure = add_trigger_variable(runtime, *trigger))
            result = failure;
    }
    return result;
}

TriggerRemoveHandler::TriggerRemoveHandler(ScriptHost& host) : host_(host)
{
    connect(&global_trigger_list(), &ZelTriggerList::trigger_removed, this, &TriggerRemoveHandler::trigger_removed);
}

void TriggerRemoveHandler::trigger_removed(ZelTrigger* trigger)
{
    const std::scoped_lock lock(host_.mutex());
    const auto points_to_it = [trigger](const auto& entry) { return entry.second == trigger; };
    if (std::erase_if(host_.runtime().trigger_map, points_to_it) > 0) {
        qCDebug(runtime_log, "Script::trigger '%s' removed", qUtf8Printable(trigger->name()));
        host_.mark_stale();
    }
}
