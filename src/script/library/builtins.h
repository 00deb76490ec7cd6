#pragma once

// The natives behind the declarations in runtime_library.cpp, one group for each file. Whatever state a group keeps
// belongs to its natives and so ends with the machine they are bound to.

#include "script/machine/script_call.h"

using ScriptNativeTable = std::vector<ScriptNativeBinding>;

ScriptNativeTable output_builtins();
ScriptNativeTable math_builtins();
ScriptNativeTable string_builtins();
ScriptNativeTable ini_file_builtins();
ScriptNativeTable file_builtins();
ScriptNativeTable time_builtins();

/// An argument that names a file, with backslashes turned into slashes.
std::string file_name_argument(ScriptCall& call, int index);
