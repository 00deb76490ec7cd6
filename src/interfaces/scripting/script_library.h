#pragma once

#include <functional>
#include <string>

class ZelScriptRuntime;

/// Compiles and binds what every interface's script can use: the language's built-ins, timers, environment variables,
/// signals, triggers, the `sys` functions, RSA and seed and key. Answers 0, or the result of the compile that failed.
int add_interface_library(ZelScriptRuntime& runtime);

/// Adds declarations and natives to the scripts of all interfaces, through `ZelScriptRuntime::add_definitions`.
using ScriptExtension = std::function<void(ZelScriptRuntime&)>;

/// Call it at start-up. An extension replaces an earlier one of the same name.
void register_script_extension(const std::string& name, ScriptExtension extension);

/// Applies the extensions in the order of their registration.
void add_script_extensions(ZelScriptRuntime& runtime);
