#include "interfaces/scripting/script_library.h"

#include "base/key_code.h"
#include "interfaces/scripting/natives.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "interfaces/scripting/trigger_variables.h"
#include "interfaces/signal_if.h"
#include "script/library/runtime_library.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr std::string_view basic_types = R"(
struct timer { int timeout; };
struct msTimer { int timeout; };
struct trigger { int dummy; };
struct ControlItemInfo { int id; int state; char name[64]; };

const KEY_SHIFT = 0x00200000;
const KEY_CTRL = 0x00400000;
const KEY_ALT = 0x00800000;
const KEY_RETURN = 0x1004;
const KEY_INS = 0x1006;
const KEY_DEL = 0x1007;
const KEY_HOME = 0x1010;
const KEY_END = 0x1011;
const KEY_PGUP = 0x1016;
const KEY_PGDOWN = 0x1017;
const KEY_BACKSP = 0x1003;
const KEY_LEFT = 0x1012;
const KEY_RIGHT = 0x1014;

int this_value_i;
double this_value_d;
ControlItemInfo this_value_control_item_info;
)";

/// KEY_0 to KEY_9, KEY_A to KEY_Z and KEY_F1 to KEY_F12.
void add_key_constants(ScriptSymbolTable& symbols)
{
    constexpr int32_t key_f1 = key_code::f1;
    constexpr int32_t function_key_count = 12;
    for (const char key : std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        symbols.insert(std::make_unique<ScriptConstant>(std::string("KEY_") + key, int32_t{key}));
    for (int32_t index = 0; index < function_key_count; ++index)
        symbols.insert(std::make_unique<ScriptConstant>("KEY_F" + std::to_string(index + 1), key_f1 + index));
}

int add_built_ins(ZelScriptRuntime& runtime)
{
    ZelSignalIfCompiler compiler(runtime);
    return sclib_add_runtime_library(compiler);
}

int add_basic_types(ZelScriptRuntime& runtime)
{
    add_key_constants(runtime.symbols());
    const int result = runtime.add_definitions(basic_types);
    runtime.hook_values = {
        .integer = runtime.address_of("this_value_i").value_or(0),
        .real = runtime.address_of("this_value_d").value_or(0),
        .control_item_info = runtime.address_of("this_value_control_item_info").value_or(0),
    };
    return result;
}

// The triggers come last, so that one whose name is taken fails its own declaration and no other.
constexpr std::array library_sections{
    add_built_ins,      add_basic_types,     add_timer_natives,  add_env_var_natives,
    add_signal_natives, add_program_natives, add_crypto_natives, add_trigger_variables,
};

struct NamedExtension {
    std::string name;
    ScriptExtension extend;
};

std::vector<NamedExtension>& extensions()
{
    static std::vector<NamedExtension> registered;
    return registered;
}

} // namespace

int add_interface_library(ZelScriptRuntime& runtime)
{
    int first_failure = 0;
    for (const auto add_section : library_sections) {
        const int result = add_section(runtime);
        if (first_failure == 0)
            first_failure = result;
    }
    if (first_failure != 0)
        runtime.owner().log_error_printf("ZelSignalIf::basic definitions failed: r = %d\n", first_failure);
    return first_failure;
}

void register_script_extension(const std::string& name, ScriptExtension extension)
{
    const auto existing = std::ranges::find(extensions(), name, &NamedExtension::name);
    if (existing != extensions().end())
        existing->extend = std::move(extension);
    else
        extensions().push_back({name, std::move(extension)});
}

void add_script_extensions(ZelScriptRuntime& runtime)
{
    for (const NamedExtension& extension : extensions())
        extension.extend(runtime);
}
