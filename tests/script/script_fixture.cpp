/*
 * Compiles scripts from memory and runs them, collecting what they print and report in a
 * ScriptOutcome. TestScript is the compiler and owns the machine that runs the code: during
 * compile() it notes where each hook begins, and run() starts the machine at those positions.
 * Compiler and machine messages take the same form through message_line. The free functions at the
 * end do this twice, without and with the optimizer, and compare the results.
 */
#include "script_fixture.h"

#include "script/compiler/input.h"
#include "script/library/runtime_library.h"

#include <gtest/gtest.h>

namespace {

/// A main text and the files it may include, all in memory.
class MemoryFiles : public ScriptInput {
public:
    // Keeps a reference to the map, which must outlive this object. The main text is the lowest
    // entry of open_files_ and is never popped, so back() is valid in the functions below.
    MemoryFiles(std::string_view source, const std::map<std::string, std::string>& files) : files_(files)
    {
        open_files_.push_back({ScriptStringInput(source)});
    }

    int get_char() override { return open_files_.back().text.get_char(); }
    void unget_char(int character) override { open_files_.back().text.unget_char(character); }
    void set_file_name(const std::string& name) override { name_ = name; }

    // Loads the file last named into the top entry, so push_include() and set_file_name() have to
    // come first. The main text is there from the start and needs no loading.
    int open() override
    {
        if (open_files_.size() == 1)
            return 0;
        if (!files_.contains(name_))
            return -1;
        open_files_.back().text.set_text(files_.at(name_));
        return 0;
    }

    int push_include(int line) override
    {
        // The main text counts as one entry, so eight includes may be open at once and the ninth
        // is refused.
        if (open_files_.size() > deepest_include)
            return -1;
        open_files_.push_back({ScriptStringInput(), line});
        return 0;
    }

    int pop_include(int& line) override
    {
        if (open_files_.size() == 1)
            return -1;
        // Hands back the line given to push_include(), where the including text goes on.
        line = open_files_.back().including_line;
        open_files_.pop_back();
        return 0;
    }

private:
    static constexpr size_t deepest_include = 8;

    struct OpenFile {
        ScriptStringInput text;
        int including_line = 0;
    };

    const std::map<std::string, std::string>& files_;
    std::vector<OpenFile> open_files_;
    std::string name_;
};

std::string message_line(int line, const std::string& text)
{
    return std::to_string(line) + ": " + text + (text.ends_with('\n') ? "" : "\n");
}

ScriptOutcome compile_and_run(std::string_view source, bool optimized)
{
    TestScript script(optimized);
    // After a failed compile nothing runs, and the outcome keeps an empty output and a run_result
    // of 0.
    if (script.compile(source) == 0)
        script.run();
    return script.outcome;
}

} // namespace

TestScript::TestScript(bool optimized)
{
    program = &machine_;
    symbols = &table_;
    checked_arrays = true;
    optimize = optimized;
    EXPECT_EQ(sclib_add_runtime_library(*this), 0) << outcome.errors;
}

int TestScript::compile(std::string_view source)
{
    MemoryFiles text(source, files);
    input = &text;
    outcome.compile_result = parse();
    // text ends with this function, so the pointer to it must not stay behind.
    input = nullptr;
    return outcome.compile_result;
}

void TestScript::run()
{
    for (const auto* hooks : {&variables_hooks_, &other_hooks_}) {
        for (const int entry : *hooks) {
            // An error marks the outcome for good but does not stop the loop; a later hook that
            // succeeds does not reset it.
            if (machine_.run(machine_, entry) != 0)
                outcome.run_result = -1;
        }
    }
}

void TestScript::error(const std::string& text)
{
    outcome.errors += message_line(line(), text);
}

void TestScript::warning(const std::string& text)
{
    outcome.warnings += message_line(line(), text);
}

// The position at this moment is where the hook's code will start. Whether the hook is accepted
// remains the base class's decision.
int TestScript::hook_detected(std::string_view name)
{
    (name == "variables" ? variables_hooks_ : other_hooks_).push_back(machine_.code_position());
    return ScriptCompiler::hook_detected(name);
}

void TestScript::Machine::report_error(const std::string& text)
{
    outcome_.run_errors += message_line(current_line(), text);
}

ScriptOutcome run_script(std::string_view source)
{
    const ScriptOutcome plain = compile_and_run(source, false);
    const ScriptOutcome optimized = compile_and_run(source, true);
    // The messages of the compiler itself are not compared, only its result. The outcome returned
    // is that of the optimized run.
    EXPECT_EQ(plain.compile_result, optimized.compile_result) << source;
    EXPECT_EQ(plain.run_result, optimized.run_result) << source;
    EXPECT_EQ(plain.output, optimized.output) << source;
    EXPECT_EQ(plain.run_errors, optimized.run_errors) << source;
    return optimized;
}

std::string script_output(std::string_view source)
{
    const ScriptOutcome outcome = run_script(source);
    EXPECT_EQ(outcome.compile_result, 0) << source;
    EXPECT_EQ(outcome.errors + outcome.run_errors, "") << source;
    return outcome.output;
}

std::string on_start(std::string_view statements)
{
    // The newline before the brace keeps a trailing line comment in the statements from swallowing
    // it. With statements of one line the hook takes two, so a hook appended to it begins on the
    // third.
    return "on start { " + std::string(statements) + "\n}\n";
}
