#include "interfaces/scripting/natives.h"

#include "interfaces/runtime_events.h"
#include "interfaces/runtime_host.h"
#include "interfaces/scripting/native_arguments.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_if.h"
#include "script/machine/script_call.h"

#include <algorithm>

namespace {

constexpr std::string_view declarations = R"(
void sysGetInterfaceName (char dest [], int maxlen);
void sysStopMeasurement ();
void sysRestartMeasurement (int delay_sec);
void sysExitProgram (int exitCode);
void sysMinimizeProgram ();
void sysRestoreProgram ();
void sysBeep (int freq, int duration);
void sysSetWorkspace (int ws);
void sysShutdownPC (int code);
int resetCycleCounter ();
)";

template <class Event, class... Arguments>
void post(const ZelSignalIf& owner, Arguments... arguments)
{
    if (owner.host())
        owner.host()->post_event(std::make_unique<Event>(arguments...));
}

/// A native that posts an event made from the arguments at the given positions.
template <class Event, int... Positions>
ScriptNative poster(const ZelSignalIf& owner)
{
    return [&owner]([[maybe_unused]] ScriptCall& call) { post<Event>(owner, call.get_int(Positions)...); };
}

} // namespace

int add_program_natives(ZelScriptRuntime& runtime)
{
    const ZelSignalIf& owner = runtime.owner();
    const auto get_name = [&owner](ScriptCall& call) {
        write_text_argument(call, 0, owner.name().toStdString(), call.get_int(1));
    };
    const auto restart = [&owner](ScriptCall& call) {
        post<ZelRestartMeasurementEvent>(owner, static_cast<unsigned>(std::max(call.get_int(0), 0)));
    };
    // Refused while the stop is overdue: an endless hook then meets the cycle limit and lets the measurement end.
    const auto reset_cycles = [&runtime](ScriptCall& call) {
        if (!runtime.program().is_stop_overdue())
            call.machine().reset_cycle_counter();
    };

    const ScriptNativeBinding natives[] = {
        {"sysGetInterfaceName", get_name},
        {"sysStopMeasurement", poster<ZelStopMeasurementEvent>(owner)},
        {"sysRestartMeasurement", restart},
        {"sysExitProgram", poster<ZelExitProgramEvent, 0>(owner)},
        {"sysMinimizeProgram", poster<ZelMinimizeEvent>(owner)},
        {"sysRestoreProgram", poster<ZelRestoreEvent>(owner)},
        {"sysBeep", poster<ZelBeepEvent, 0, 1>(owner)},
        {"sysSetWorkspace", poster<ZelSelectWorkspaceEvent, 0>(owner)},
        {"sysShutdownPC", poster<ZelShutdownEvent, 0>(owner)},
        {"resetCycleCounter", reset_cycles},
    };
    return runtime.add_definitions(declarations, natives);
}
