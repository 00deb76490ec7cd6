// The hook headers of an interface's script.

#include "interfaces/scripting/signal_if_compiler.h"

#include "base/key_code.h"
#include "base/utf8.h"
#include "interfaces/scripting/env_var_list.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_if.h"

#include <algorithm>
#include <array>

namespace {

struct PhaseHook {
    std::string_view name;
    HookPhase phase;
};

constexpr std::array phase_hooks{
    PhaseHook{"variables", HookPhase::variables}, PhaseHook{"init", HookPhase::init},
    PhaseHook{"start", HookPhase::start},         PhaseHook{"stop", HookPhase::stop},
    PhaseHook{"stopped", HookPhase::stop},
};

/// The hooks that interface types serve. Any other unknown name is a mistake in the script.
constexpr auto interface_hooks = std::to_array<std::string_view>({
    "CanMessage",   "LinMessage", "LinSynchError", "LinWakeup", "FrMessage", "message",    "busOff",
    "CanTpMessage", "UdpPacket",  "GioPacket",     "MsxRecord", "LjRecord",  "UsbPacket",  "PscEthPacket",
    "Disconnect",   "SerialChar", "SerialBreak",   "SerialCts", "SerialDsr", "SerialRing", "DataRecord",
});

uint32_t next_action_number()
{
    static uint32_t next = 1000;
    return next++;
}

bool is_key_modifier(std::string_view word)
{
    const auto modifiers = key_code::modifiers();
    return std::ranges::find(modifiers, from_utf8(word).toUpper(), &key_code::Named::name) != modifiers.end();
}

} // namespace

ScriptTrigger& ZelSignalIfCompiler::add_hook(uint32_t kind, std::string_view name, uint32_t address)
{
    ScriptTrigger& trigger = host_.add_script_trigger(kind, std::string(name), address);
    trigger.set_function(program->code_position());
    return trigger;
}

bool ZelSignalIfCompiler::define_this(std::string_view variable, const ScriptStruct* struct_type)
{
    const auto* storage = symbols->find<ScriptVariable>(variable);
    if (!storage)
        return false;
    if (struct_type)
        return define_hook_variable("this", storage->address, ScriptType::Struct, struct_type) != nullptr;
    return define_hook_variable("this", storage->address, storage->type, storage->struct_type) != nullptr;
}

int ZelSignalIfCompiler::hook_detected(std::string_view name)
{
    if (name == "action")
        return action_hook();
    if (name == "key")
        return key_hook();
    if (name == "envvar" || name == "envVar")
        return env_var_hook();
    if (name == "timer")
        return timer_hook();
    if (std::ranges::find(interface_hooks, name) != interface_hooks.end())
        return owner_.bind_hooks(name, this);

    const auto hook = std::ranges::find(phase_hooks, name, &PhaseHook::name);
    if (hook == phase_hooks.end())
        return -1;
    host_.add_phase_hook(hook->phase);
    return 0;
}

// "action" string
int ZelSignalIfCompiler::action_hook()
{
    ScriptParseValue name;
    if (next_token(name) != T_STRING_CONST)
        return refuse(tr("Expected string after a action hook"));
    add_hook(script_trigger_kind::action, name.text, next_action_number());
    define_this("this_value_i");
    return 0;
}

// "key" key_text
int ZelSignalIfCompiler::key_hook()
{
    const std::string text = read_key_text();
    const uint32_t code = text == "*" ? key_code::any : key_text_to_code(from_utf8(text));
    if (code == 0)
        warning(tr("Invalid key code '%1'.").arg(from_utf8(text)).toStdString());
    else
        add_hook(script_trigger_kind::key, text, code);
    define_this("this_value_i");
    return 0;
}

// key_text: [ modifier "+" ] ( identifier | digit | character | string ) | "*"
std::string ZelSignalIfCompiler::read_key_text()
{
    std::string text;
    ScriptParseValue value;
    int token = next_token(value);
    if (token == T_IDENT && is_key_modifier(value.text)) {
        text = value.text;
        token = next_token(value);
        if (token != '+') {
            if (token == '{')
                unget_token(value, token);
            return text;
        }
        text += '+';
        token = next_token(value);
    }

    switch (token) {
    case T_IDENT:
    case T_CHAR_CONST:
    case T_STRING_CONST: return text.append(value.text);
    case T_INT_CONST: return text + std::to_string(value.number);
    case '*': return text + '*';
    default: unget_token(value, token); return text;
    }
}

// "envvar" ( identifier | string )
int ZelSignalIfCompiler::env_var_hook()
{
    ScriptParseValue name;
    const int token = next_token(name);
    if (token != T_IDENT && token != T_STRING_CONST)
        return -1;
    const auto variable = global_env_vars().find(name.text);
    if (!variable)
        return refuse(tr("EnvVar '%1' not found").arg(from_utf8(name.text)));

    ScriptTrigger& trigger = add_hook(script_trigger_kind::env_var, name.text, static_cast<uint32_t>(variable->id()));
    trigger.set_argument(variable->id());
    variable->add_hook(host_.source(), trigger);
    define_this("this_value_i");
    return 0;
}

// "timer" identifier
int ZelSignalIfCompiler::timer_hook()
{
    ScriptParseValue name;
    if (next_token(name) != T_IDENT)
        return 0;
    const QString shown_name = from_utf8(name.text);
    const ScriptSymbol* symbol = symbols->lookup(name.text);
    if (!symbol)
        return refuse(tr("Timer %1 not defined").arg(shown_name));
    const auto* variable = symbol->as<ScriptVariable>();
    if (!variable)
        return refuse(tr("Timer %1 is not a variable").arg(shown_name));

    const auto* timer = symbols->find<ScriptStruct>("timer");
    if (!timer)
        return refuse(tr("Internal timer struct not defined"));
    const auto* ms_timer = symbols->find<ScriptStruct>("msTimer");
    if (!ms_timer)
        return refuse(tr("Internal msTimer struct not defined"));
    if (variable->struct_type != timer && variable->struct_type != ms_timer)
        return refuse(tr("Variable '%1' is not of type 'timer'").arg(shown_name));

    add_hook(script_trigger_kind::timer, name.text, variable->address);
    return 0;
}
