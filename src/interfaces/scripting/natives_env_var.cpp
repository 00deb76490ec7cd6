#include "interfaces/scripting/natives.h"

#include "interfaces/log_format.h"
#include "interfaces/scripting/env_var_list.h"
#include "interfaces/scripting/native_arguments.h"
#include "interfaces/scripting/script_runtime.h"
#include "script/machine/script_call.h"

namespace {

constexpr std::string_view declarations = R"(
int putValue (int envvar_id, double value);
int putvalue (int envvar_id, double value);
int putValueString (int envvar_id, char value[]);
double getValue (int envvar_id);
double getvalue (int envvar_id);
double getValueData (int envvar_id, char data[], int maxlen);
int envvarSetValueInt (int envvar_id, int value);
int envvarSetValueDouble (int envvar_id, double value);
int envvarSetValueString (int envvar_id, char value []);
int envvarGetValueInt (int envvar_id);
double envvarGetValueDouble (int envvar_id);
void envvarGetValueString (int envvar_id, char dest [], int maxlen);
)";

ZelEnvVarList::Pointer variable_of(const ScriptCall& call)
{
    return global_env_vars().find_by_id(call.get_int(0));
}

void set_int(ScriptCall& call)
{
    if (const auto variable = variable_of(call))
        variable->set_value_int(call.get_int(1));
    else
        call.return_int(-1);
}

void set_double(ScriptCall& call)
{
    if (const auto variable = variable_of(call)) {
        qCDebug(runtime_log, "put_value: '%s' <- %lf", variable->name().c_str(), call.get_double(1));
        variable->set_value_double(call.get_double(1));
    } else {
        qCDebug(runtime_log, "put_value: %d <- %lf", call.get_int(0), call.get_double(1));
        call.return_int(-1);
    }
}

void set_string(ScriptCall& call)
{
    const auto variable = variable_of(call);
    const auto text = text_argument(call, 1);
    if (variable && text)
        variable->set_value_string(*text);
    else
        call.return_int(-1);
}

void get_int(ScriptCall& call)
{
    const auto variable = variable_of(call);
    call.return_int(variable ? variable->value_int() : 0);
}

void get_double(ScriptCall& call)
{
    const auto variable = variable_of(call);
    call.return_double(variable ? variable->value_double() : 0.0);
}

/// False when there was no text to copy or no room for it.
bool copy_text(const ScriptCall& call)
{
    const auto variable = variable_of(call);
    if (!variable)
        return false;
    const auto text = variable->value_string();
    return write_text_argument(call, 1, text.value_or(""), call.get_int(2)) && text;
}

void get_data(ScriptCall& call)
{
    call.return_double(copy_text(call) ? 0.0 : -1.0);
}

} // namespace

int add_env_var_natives(ZelScriptRuntime& runtime)
{
    const ScriptNativeBinding natives[] = {
        {"putValue", set_double},
        {"putvalue", set_double},
        {"putValueString", set_string},
        {"getValue", get_double},
        {"getvalue", get_double},
        {"getValueData", get_data},
        {"envvarSetValueInt", set_int},
        {"envvarSetValueDouble", set_double},
        {"envvarSetValueString", set_string},
        {"envvarGetValueInt", get_int},
        {"envvarGetValueDouble", get_double},
        {"envvarGetValueString", copy_text},
    };
    return runtime.add_definitions(declarations, natives);
}
