#pragma once

#include "script/compiler/compiler.h"
#include "script/compiler/symbol_table.h"
#include "script/machine/pcode.h"
#include "script/machine/script_context.h"

#include <map>
#include <string>
#include <vector>

/// What compiling and running a script gave. Each message is a line of the form "12: text\n", with its source line.
struct ScriptOutcome {
    int compile_result = 0;
    int run_result = 0; ///< -1 if the run of any hook ended with an error
    std::string output;
    std::string errors;
    std::string warnings;
    std::string run_errors;
};

/// A small host: checked arrays, the built-in functions, and the hooks that the compiler accepts by default.
class TestScript : public ScriptCompiler {
public:
    explicit TestScript(bool optimized = true);

    /// Compiles the text, which may include the entries of `files`.
    int compile(std::string_view source);
    /// Runs the `variables` hooks, then all others in source order, each whatever became of the one before.
    void run();

    ScriptOutcome outcome;
    std::map<std::string, std::string> files;

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    int hook_detected(std::string_view name) override;

private:
    class Machine : public PCode, public ScriptContext {
    public:
        explicit Machine(ScriptOutcome& outcome) : outcome_(outcome) {}
        void report_error(const std::string& text) override;
        void output(std::string_view text) override { outcome_.output += text; }

    private:
        ScriptOutcome& outcome_;
    };

    Machine machine_{outcome};
    ScriptSymbolTable table_;
    std::vector<int> variables_hooks_;
    std::vector<int> other_hooks_;
};

/// Compiles the script and, if that succeeds, runs it: once with `optimize` off and once with it on. The test fails
/// unless both give the same.
ScriptOutcome run_script(std::string_view source);

/// What the script prints. The test fails if it reports an error.
std::string script_output(std::string_view source);

/// A script that consists of the statements, which begin on line 1.
std::string on_start(std::string_view statements);
