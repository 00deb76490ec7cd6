#pragma once

// The sections of the interface library. Each declares and binds its functions and answers the compiler's result.

class ZelScriptRuntime;

int add_timer_natives(ZelScriptRuntime& runtime);
int add_env_var_natives(ZelScriptRuntime& runtime);
int add_signal_natives(ZelScriptRuntime& runtime);
int add_program_natives(ZelScriptRuntime& runtime);
int add_crypto_natives(ZelScriptRuntime& runtime);
