#pragma once

#include "script/compiler/compiler.h"
#include "script/compiler/symbol_table.h"
#include "script/machine/pcode.h"

namespace test_support {

/// A compiler with a machine and a symbol table of its own, which checks arrays and encodes short as an interface's
/// compiler does.
class StandaloneCompiler : public ScriptCompiler {
public:
    StandaloneCompiler()
    {
        program = &machine;
        symbols = &table;
        checked_arrays = true;
        optimize = true;
    }

    PCode machine;
    ScriptSymbolTable table;
};

} // namespace test_support
