/*
 * Compiles small scripts against two fake hosts and checks what the compiler reports to a host and
 * what a host can add during a compile. RecordingHost turns the callbacks into one text to
 * compare, and its return values make a compile pass or fail. MessageHost registers its types
 * before a compile and defines variables from its hook callback during one. Its scripts go through
 * a helper that compiles, runs and compares with the optimizer off and on.
 */
#include "script_fixture.h"

#include "script/compiler/input.h"
#include "script/machine/script_host_attribute.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

/// Writes down the declarations it is told of.
class RecordingHost : public TestScript {
public:
    int set_range(double minimum, double maximum) override
    {
        // No newline here: the range, the attributes and the name of one declaration form a single
        // line, which declare_io ends.
        calls << "[" << minimum << " " << maximum << "] ";
        return 0;
    }

    int set_attributes(int rate_ms, std::string_view type, std::string_view mode) override
    {
        calls << rate_ms << " " << type << " " << mode << " ";
        return type == "bad" ? -1 : 0;
    }

    int declare_io(std::string_view name, bool is_input, bool is_output, bool has_block) override
    {
        // The flags print as digits, so 011 is an output with a block that is not an input.
        calls << name << " " << is_input << is_output << has_block << "\n";
        return name == "bad" ? -1 : 0;
    }

    int declare_envvar(int type_token, std::string_view name, bool is_extern) override
    {
        calls << name << (type_token == T_STRING ? " string" : "") << (is_extern ? " extern" : "") << "\n";
        // The returned number is what the name stands for in the script. The second variable gets
        // 42, which `print (second)` shows.
        return ++last_id;
    }

    std::ostringstream calls;
    int last_id = 40;
};

/// A signal in the first data byte of a message, with the factor 0.5; as a message's attribute it sets the id.
class HalvingSignal : public ScriptHostAttribute {
public:
    // Must match the length of `data` in add_message_type, because the signal finds its byte by
    // stepping back this far.
    static constexpr uint32_t data_size = 8;

    // The address is that of the message itself, so this overwrites `id`, its first member.
    void action(PCode& machine, uint32_t address, uint32_t) override { machine.data_write_int(address, 0x123); }

    void store_int(PCode& machine, uint32_t address, uint32_t, int32_t value) override
    {
        // The signal has no storage of its own: its address is the end of the message. With a
        // 4-byte id and 8 data bytes, offset 12 becomes 4, the first data byte.
        machine.data_write_byte(address - data_size, static_cast<uint8_t>(value));
    }

    void store_double(PCode& machine, uint32_t address, uint32_t attribute, double value) override
    {
        EXPECT_TRUE(attribute & physical_flag);
        store_int(machine, address, attribute, static_cast<int32_t>(value * 2));
    }

    int32_t load_int(PCode& machine, uint32_t address, ScriptAccess access, uint32_t attribute) override
    {
        const int32_t value = machine.data_read_byte(address - data_size);
        // The machine only passes on the kind of access, so the step has to be stored here. The
        // caller still gets the old value: a raw 6 returns 6 and leaves 7.
        if (access == ScriptAccess::post_increment)
            store_int(machine, address, attribute, value + 1);
        return value;
    }

    double load_double(PCode& machine, uint32_t address, ScriptAccess access, uint32_t attribute) override
    {
        return load_int(machine, address, access, attribute) / 2.0;
    }
};

/// Offers message types with a signal, and gives each `on message` hook a `this` of its own.
class MessageHost : public TestScript {
public:
    explicit MessageHost(bool optimized) : TestScript(optimized)
    {
        auto* signal = symbols->insert(std::make_unique<ScriptStruct>("structCandbSignalInt"));
        signal->add_overlay_member("Raw", ScriptType::Int, 0);
        signal->add_overlay_member("Phys", ScriptType::Double, ScriptHostAttribute::physical_flag);

        generic_ = add_message_type("CanMessage");
        ScriptStruct* engine = add_message_type("CanMessage_Engine");
        // One attribute number serves the type, for the action that sets the id, and the member,
        // for access to the signal.
        engine->attribute = program->add_attribute(std::make_unique<HalvingSignal>());
        engine->add_overlay_struct_member("Speed", signal, engine->attribute);
    }

    int hook_detected(std::string_view name) override
    {
        if (name != "message")
            return TestScript::hook_detected(name);
        ScriptParseValue id;
        ScriptParseValue suffix;
        EXPECT_EQ(next_token(id), T_INT_CONST);
        // The suffix is optional. Another token, such as the opening brace, goes back for the
        // compiler to read.
        if (const int token = next_token(suffix); token != T_IDENT)
            unget_token(suffix, token);

        const ScriptVariable* record =
            define_variable("record" + std::to_string(id.number), ScriptType::Struct, generic_);
        // Writing to the record's address sets `id`, because it is the first member. `7x` is
        // stored as -7.
        program->data_write_int(record->address, suffix.text == "x" ? -id.number : id.number);
        define_hook_variable("this", record->address, ScriptType::Struct, generic_);
        // Filed as a start hook, so that a plain run executes the body.
        return TestScript::hook_detected("start");
    }

private:
    // HalvingSignal relies on this order: `id` first and `data` last.
    ScriptStruct* add_message_type(std::string_view name)
    {
        auto* type = symbols->insert(std::make_unique<ScriptStruct>(name));
        type->add_member("id", ScriptType::Int);
        type->add_member("data", ScriptType::Byte, HalvingSignal::data_size);
        type->add_timestamp_alias("id", "ID");
        return type;
    }

    const ScriptStruct* generic_;
};

// Run errors are appended to the output, so an unexpected one breaks the comparison.
void expect_message_script_prints(std::string_view source, std::string_view output)
{
    for (const bool optimized : {false, true}) {
        MessageHost host(optimized);
        ASSERT_EQ(host.compile(source), 0) << host.outcome.errors;
        host.run();
        EXPECT_EQ(host.outcome.output + host.outcome.run_errors, output);
    }
}

} // namespace

TEST(ScriptCompilerHost, NeedsItsAttachmentsAndASourceThatOpens)
{
    EXPECT_EQ(ScriptCompiler().parse_text(""), ScriptCompiler::not_set_up);

    struct UnreadableInput : ScriptStringInput {
        int open() override { return -1; }
    } unreadable;
    TestScript script;
    script.input = &unreadable;
    EXPECT_EQ(script.parse(), ScriptCompiler::cannot_open);
    EXPECT_EQ(script.outcome.errors, "1: Unable to open source\n");

    EXPECT_EQ(script.parse_text(""), 0);
    // A function that is declared but neither defined nor called does not fail the compile.
    EXPECT_EQ(script.parse_text("on key Ctrl + 'a' { } on key F1 { } on timer t { } void f ();"), 0);
    EXPECT_EQ(script.parse_text("#include \"a\""), ScriptCompiler::failed);
}

TEST(ScriptCompilerHost, HearsOfSignalsAndEnvironmentVariables)
{
    RecordingHost host;
    ASSERT_EQ(host.compile(R"(
        signal "a";
        signal [-1.5, 2 * 4] (digital) "b";
        input [0, 5] (10 ms, analog, polling) "c" { }
        output (2 s, x, y) "d" { }
        on signal (2500 us, x, y) "e" { }
        output "f" { }
        envvar { int first; extern string second[20]; }
        on start { print (second); })"),
              0)
        << host.outcome.errors;
    host.run();
    EXPECT_EQ(host.outcome.output, "42");
    // Left-out settings show their defaults here, such as the range -10 to 10. Rates are whole
    // milliseconds: 2 s gives 2000, and 2500 us is cut to 2.
    EXPECT_EQ(host.calls.str(), "[-10 10] 0 continuous event a 100\n"
                                "[-1.5 8] 0 digital event b 100\n"
                                "[0 5] 10 analog polling c 101\n"
                                "[-10 10] 2000 x y d 011\n"
                                "[-10 10] 2 x y e 011\n"
                                "[-10 10] 100 continuous polling f 011\n"
                                "first\n"
                                "second string extern\n");

    EXPECT_EQ(host.compile("input (1, bad, y) \"g\" { }"), ScriptCompiler::failed);
    EXPECT_EQ(host.compile("on signal \"bad\" { }"), ScriptCompiler::failed);
    // The text holds this one message only, nothing from the failed compile before it.
    EXPECT_EQ(host.outcome.errors, "1: Invalid 'on signal' hook detected\n");
}

TEST(ScriptCompilerHost, ReadsHookHeadersAndAddsVariablesDuringTheCompile)
{
    // The record for 7x is defined after `scratch` has its storage. Were the two to overlap, the
    // nines would show up in place of -7.
    expect_message_script_prints("on message 5 { int scratch[8] = { 9, 9, 9, 9, 9, 9, 9, 9 }; print (this.id); }"
                                 "on message 7x { print (this.ID); }",
                                 "5-7");

    MessageHost host(true);
    EXPECT_NE(host.compile("on message 5 { } on start { print (this.id); }"), 0);
    EXPECT_EQ(host.outcome.errors, "1: Symbol 'this' not found.\n");
}

TEST(ScriptCompilerHost, ReachesSignalsOfMessagesThroughTheirAttribute)
{
    // First pass of `faster`: 1.9 is stored as raw 1, the sum makes it 2, Phys goes from 1.0 to
    // 3.0 and so raw 6, and Raw++ ends at 7, or 3.5 physical. `output` calls canSendMessage, which
    // prints the id 123 set by the action; `plain` has no attribute and keeps 0.
    expect_message_script_prints(R"(
        variables { message Engine global; message plain; }
        int canSendMessage (message m) { printf ("%x:%d\n", m.id, m.byte (0)); }
        void faster (message Engine m) { m.Speed = m.Speed + 1; m.Speed.Phys += 2; m.Speed.Raw++; }
        void local () { message can2.Engine m; m.Speed.Phys = 10; output (m); }
        on start {
            int i;
            global.Speed = 1.9;
            for (i = 0; i < 2; i++) { faster (global); printf ("%d %g\n", global.Speed, global.Speed.Phys); }
            output (global);
            output (plain);
            local ();
        })",
                                 "7 3.5\n13 6.5\n123:13\n0:0\n123:20\n");

    // A signal is a view on the data bytes and cannot be given a value in an initializer list.
    MessageHost host(true);
    EXPECT_NE(host.compile("variables { message Engine m = { Speed = { Raw = 1 } }; }"), 0);
}
