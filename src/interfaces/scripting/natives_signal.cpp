#include "interfaces/scripting/natives.h"

#include "base/timer_wheel.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_if.h"
#include "interfaces/signal_list.h"
#include "script/machine/script_call.h"

namespace {

constexpr std::string_view declarations = R"(
int signalSetValueInt (int signal_id, int value);
int signalSetValueDouble (int signal_id, double value);
int signalSetValueIntWithTimestamp (int signal_id, int value, int timestamp);
int signalSetValueDoubleWithTimestamp (int signal_id, double value, int timestamp);
)";

constexpr int timestamp_argument = 2;

ZelTimestamp time_of(const ZelSignalIf& owner, const ScriptCall& call)
{
    if (call.argument_count() > timestamp_argument)
        return ZelTimestamp::from_milliseconds(static_cast<uint32_t>(call.get_int(timestamp_argument)));
    return ZelTimestamp::from_milliseconds(owner.timer_wheel() ? owner.timer_wheel()->current_time() : 0);
}

template <class Number>
void send_value(const ZelSignalIf& owner, ScriptCall& call, Number value)
{
    if (const ZelSignal* signal = owner.signal_list().at(call.get_int(0)))
        signal->notify_consumers(ZelSignalValue(value, time_of(owner, call)));
    else
        call.return_int(-1);
}

} // namespace

int add_signal_natives(ZelScriptRuntime& runtime)
{
    const ZelSignalIf& owner = runtime.owner();
    const auto send_int = [&owner](ScriptCall& call) { send_value(owner, call, call.get_int(1)); };
    const auto send_double = [&owner](ScriptCall& call) { send_value(owner, call, call.get_double(1)); };

    const ScriptNativeBinding natives[] = {
        {"signalSetValueInt", send_int},
        {"signalSetValueDouble", send_double},
        {"signalSetValueIntWithTimestamp", send_int},
        {"signalSetValueDoubleWithTimestamp", send_double},
    };
    return runtime.add_definitions(declarations, natives);
}
