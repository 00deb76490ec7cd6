#include "interfaces/scripting/natives.h"

#include "interfaces/log_format.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/script_timer.h"
#include "interfaces/signal_if.h"
#include "script/machine/script_call.h"

namespace {

constexpr std::string_view declarations = R"(
int timerStart (timer t);
int timerCancel (timer t);
int timerIsPending (timer t);
int setTimer (msTimer t, int time);
int settimer (msTimer t, int time);
int cancelTimer (msTimer t);
int canceltimer (msTimer t);
int getSimulationTime ();
)";

/// The trigger of the timer in the first argument; null when the script has no hook for it.
ScriptTrigger* find_timer(ZelSignalIf& owner, const ScriptCall& call)
{
    ScriptTrigger* trigger = owner.script_host().find_script_trigger(call.address(0), script_trigger_kind::timer);
    if (!trigger)
        qCDebug(runtime_log, "Trigger Entry (%u) for timer not found", call.address(0));
    return trigger;
}

bool arm_timer(ZelSignalIf& owner, const ScriptCall& call, int32_t delay_ms)
{
    ScriptTrigger* const trigger = find_timer(owner, call);
    if (!trigger || delay_ms <= 0 || !owner.timer_wheel())
        return false;
    if (trigger->timer()->is_armed())
        owner.script_host().cancel_script_timer(*trigger);
    owner.timer_wheel()->add_timer(*trigger->timer(), static_cast<uint32_t>(delay_ms));
    return true;
}

} // namespace

int add_timer_natives(ZelScriptRuntime& runtime)
{
    ZelSignalIf& owner = runtime.owner();

    // A timer's only member is its time-out.
    const auto start = [&owner](ScriptCall& call) { arm_timer(owner, call, call.read_int(0)); };
    const auto set = [&owner](ScriptCall& call) {
        call.write_int(0, call.get_int(1));
        call.return_int(arm_timer(owner, call, call.get_int(1)) ? 0 : -1);
    };
    const auto cancel = [&owner](ScriptCall& call) {
        if (ScriptTrigger* trigger = find_timer(owner, call))
            owner.script_host().cancel_script_timer(*trigger);
    };
    const auto is_pending = [&owner](ScriptCall& call) {
        const ScriptTrigger* trigger = find_timer(owner, call);
        call.return_int(trigger && trigger->timer()->is_armed());
    };
    const auto simulation_time = [&owner](ScriptCall& call) {
        if (const ZelTimerWheel* wheel = owner.timer_wheel())
            call.return_int(static_cast<int32_t>(wheel->current_time()));
    };

    const ScriptNativeBinding natives[] = {
        {"timerStart", start},
        {"timerCancel", cancel},
        {"timerIsPending", is_pending},
        {"setTimer", set},
        {"settimer", set},
        {"cancelTimer", cancel},
        {"canceltimer", cancel},
        {"getSimulationTime", simulation_time},
    };
    return runtime.add_definitions(declarations, natives);
}
