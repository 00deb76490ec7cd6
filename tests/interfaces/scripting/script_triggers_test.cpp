// Keys and named triggers in scripts.

#include "base/key_code.h"
#include "interfaces/global_accel.h"
#include "interfaces/triggers/trigger_list.h"
#include "support/script_test.h"

using testing::ElementsAre;

namespace {

class ScriptTriggers : public test_support::ScriptTest {
protected:
    // The trigger list and the accelerator are global and would carry over into the next test.
    // This body runs before the members are destroyed, so the triggers go while the script host
    // still exists.
    ~ScriptTriggers() override
    {
        global_trigger_list().clear();
        global_accel().set_enabled(false);
    }

    test_support::FakeInterface interface {
        host
    };
    ScriptHost& script = interface.script_host();
};

TEST_F(ScriptTriggers, KeyHooksGetTheirKeys)
{
    ASSERT_EQ(compile(interface, R"(
        on key shift + F1 { printf("F1 %d\n", this == (KEY_SHIFT | KEY_F1)); }
        on key 'A' { printf("A %d\n", this == KEY_A); }
        on key "ALT+RETURN" { printf("return %d\n", this == (KEY_ALT | KEY_RETURN)); }
        on key ctrl + 5 { printf("5 %d\n", this == (KEY_CTRL | KEY_5)); }
        on key ctrl F2 { printf("never\n"); }
        on key * { if (this == KEY_F12) printf("any\n"); }
    )"),
              0)
        << host.log().toStdString();
    // A modifier without a plus sign costs only its own hook: the compile still returns 0, and
    // CTRL+F2 prints nothing below.
    EXPECT_EQ(host.log(), "Warning (line 6): Invalid key code 'ctrl'.\n");
    EXPECT_EQ(script.script_triggers().front()->name(), "shift+F1");

    global_accel().set_enabled(true);
    // Seven keys leave five lines. Plain F1 must not run the hook for shift + F1, and the
    // catch-all hook prints for F12 alone.
    for (const char* key : {"F1", "SHIFT+F1", "A", "ALT+RETURN", "CTRL+5", "CTRL+F2", "F12"}) {
        global_accel().dispatch(key_text_to_code(key));
        script.process_script_triggers();
    }
    EXPECT_THAT(printed(interface), ElementsAre("F1 1", "A 1", "return 1", "5 1", "any"));
}

TEST_F(ScriptTriggers, ADeletedTriggerIsForgottenEvenAfterARename)
{
    // The script uses trigger names as variables, so the triggers have to exist before it is
    // compiled.
    ZelTrigger& kept = global_trigger_list().add("Kept");
    ZelTrigger& doomed = global_trigger_list().add("Doomed");
    ASSERT_EQ(compile(interface, "on start { triggerSet(Kept); triggerSet(Doomed); } stop { triggerReset(Kept); }"), 0)
        << host.log().toStdString();
    start_by_hand(interface);
    EXPECT_TRUE(kept.is_set() && doomed.is_set());
    script.run_hooks(HookPhase::stop);
    EXPECT_FALSE(kept.is_set());

    // The script was compiled with the old name, so the deletion has to be matched to the trigger
    // itself and not to its current name.
    doomed.set_name("Renamed");
    global_trigger_list().remove(&doomed);
    EXPECT_FALSE(script.is_loaded());
    // A new trigger could take the memory of the deleted one. A script that still ran with the old
    // pointer might then set it.
    const ZelTrigger& successor = global_trigger_list().add("Successor");
    start_by_hand(interface);
    EXPECT_FALSE(successor.is_set());
    EXPECT_EQ(interface.check_files_changed(), -1);
}

TEST_F(ScriptTriggers, ANameThatCannotBeAVariableFailsTheCompile)
{
    // Names become part of the script's definitions. The second one closes its own declaration and
    // brings an init hook along, which must never print.
    for (const char* name : {"two words", "t; init { printf(\"injected\\n\"); } trigger u", "while", "Running", ""}) {
        SCOPED_TRACE(name);
        host.clear_log();
        global_trigger_list().clear();
        global_trigger_list().add(name);
        EXPECT_NE(compile(interface, "on start { triggerSet(Running); }"), 0);
        EXPECT_FALSE(script.is_loaded());
        EXPECT_TRUE(host.logged("ZelSignalIf::basic definitions failed"));
        // The failure has to be put down to the generated definitions, not to the user's script
        // file.
        EXPECT_FALSE(host.logged("Failed to compile script file")) << host.log().toStdString();
        start_by_hand(interface);
        EXPECT_THAT(printed(interface), ElementsAre());
    }
}

} // namespace
