#pragma once

class ScriptCompiler;

/// Compiles the declarations of the built-in functions and constants into the compiler's machine and symbol table and
/// binds their natives. Gives the result of that compile; unless it is 0, nothing is bound.
int sclib_add_runtime_library(ScriptCompiler& compiler);
