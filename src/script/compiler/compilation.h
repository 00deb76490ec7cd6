#pragma once

#include "script/compiler/assignments.h"
#include "script/compiler/calls.h"
#include "script/compiler/compiler.h"
#include "script/compiler/control_flow.h"
#include "script/compiler/declarations.h"
#include "script/compiler/emitter.h"
#include "script/compiler/functions.h"
#include "script/compiler/hooks.h"
#include "script/compiler/lexer.h"
#include "script/compiler/memory_access.h"
#include "script/compiler/operands.h"
#include "script/compiler/operators.h"
#include "script/compiler/scopes.h"

/// The state of one run of the compiler: the collaborators that the grammar's actions call. They end the compile by
/// throwing script::CompileError.
struct ScriptCompilation {
    ScriptCompiler& host;
    script::Lexer lexer;

    script::Emitter emitter{host};
    script::Scopes scopes{host, emitter};

    script::MemoryAccess memory{host, emitter};
    script::Operands operands{host, emitter, scopes, memory};
    script::Operators operators{emitter};
    script::Calls calls{host, emitter, scopes, memory};
    script::Assignments assignments{host, emitter, memory};

    script::ControlFlow control{*host.program, emitter};
    script::Declarations declarations{host, emitter, scopes};
    script::Functions functions{host, emitter, scopes};
    script::Hooks hooks{host, emitter};
};

/// Parses the whole input and answers a ScriptCompiler::Result. Defined in grammar.y.
int run_grammar(ScriptCompilation& compilation);
