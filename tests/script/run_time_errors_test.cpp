#include "script/machine/machine_errors.h"
#include "script_fixture.h"

namespace {

// Adds no newline: the collected messages end in one, so the text passed in must bring its own for
// the comparison to hold.
std::string on_line(int line, const char* error)
{
    return std::to_string(line) + ": " + error;
}

TEST(RunLimits, AnEndlessLoopEndsOnlyItsOwnHook)
{
    const auto outcome = run_script("variables { int i; }\n" + on_start("while (1) i++;") + on_start("print (i > 0);"));
    EXPECT_EQ(outcome.run_errors, "2: Error: Too many cylces in script interpreter - aborted execution.\n");
    EXPECT_EQ(outcome.output, "1");
}

TEST(RunLimits, CallsNest499Deep)
{
    const auto recurse = [](int depth) {
        return run_script("int f (int n, int a, int b) { if (n == 0) return 0; return a + f (n - 1, a, b); }\n" +
                          on_start("print (f (" + std::to_string(depth) + ", 1, 2));"));
    };
    EXPECT_EQ(recurse(400).output, "400");
    EXPECT_EQ(recurse(498).output, "498");
    for (const int depth : {499, 600})
        EXPECT_EQ(recurse(depth).run_errors, "1: Error: Too many function calls in script interpreter\n");
}

/// Runs the statement on line 3, among variables that are each followed by a guard, which must keep its value.
ScriptOutcome run_hostile(const std::string& statement)
{
    auto outcome = run_script(
        "variables { int zero; int m[2][3]; int g1 = 7; int g[2]; int g2 = 7; char s[4]; int g3 = 7; char t[32]; }\n"
        "void declared (); void deep () { int a[5000]; deep (); } void poke (int a[], int i) { a[i] = 1; }\n"
        "on start { " +
        statement + " write (\"on \"); }\n" + on_start("print (g1 * 100 + g2 * 10 + g3);"));
    // The hostile statement has to compile, or the checks of the run that follow would say
    // nothing.
    EXPECT_EQ(outcome.errors, "");
    return outcome;
}

TEST(HostileScripts, FatalErrorsNameTheLineAndEndTheHook)
{
    const std::pair<const char*, std::string> cases[] = {
        {"g1 = 1 / zero;", on_line(3, machine_error::division_by_zero)},
        {"g1 %= zero;", on_line(3, machine_error::division_by_zero)},
        {"declared ();", on_line(3, machine_error::unbound_function)},
        {"deep ();", on_line(2, machine_error::local_storage)},
        {"poke (g + 2, 0);", on_line(2, machine_error::array_bounds)},
        {"poke (g + 0x40000000, 0);", on_line(2, machine_error::array_bounds)},
        {"poke (28, 0);", on_line(2, machine_error::array_bounds)},
    };
    for (const auto& [statement, error] : cases) {
        SCOPED_TRACE(statement);
        const auto outcome = run_hostile(statement);
        EXPECT_EQ(outcome.run_errors, error);
        EXPECT_EQ(outcome.run_result, -1);
        // Without "on " in front, this shows that the hook ended at the statement.
        EXPECT_EQ(outcome.output, "777");
    }
}

TEST(HostileScripts, AccessesBeyondAnArrayStayInsideAndEndTheHook)
{
    // Most of these miss by little. m[1][5] is element 1 * 3 + 5 = 8 of 6. 0x80000001 * 4 wraps to
    // 4, the offset of g[1]. strcpy to s + 3 has one byte left and needs two; "12" and "34" need
    // five with the end mark, and so does strncat with a limit of 4. strncpy would pad to 8 bytes.
    // Reads count too: memcpy takes 5 bytes from s, and strlen finds no end mark in "1234". 255 in
    // base 2 has eight digits, and timeGetLocal needs more than two ints.
    const char* const statements[] = {
        "m[1][5] = 1;",
        "m[2][0] = 1;",
        "g[-1] = 1;",
        "g[zero + 2]++;",
        "g[0x40000000] = 1;",
        "g[zero + 0x80000001] = 1;",
        "while (1) g[zero++] = 1;",
        "strcpy (s, \"12345678901234567890\");",
        "strcpy (s + 3, \"1\");",
        "strcpy (s, \"12\"); strcat (s, \"34\");",
        "strncat (s, \"12345\", 4);",
        "strncpy (s, \"1\", 8);",
        "memcpy (s, t, 1000000);",
        "memcpy (t, s, 5);",
        "sprintf (s, \"%2000000000d\", 1);",
        "strncpy (s, \"1234\", 4); zero = strlen (s);",
        "strncpy (s, \"1234\", 4); zero = strcmp (s, \"1234\");",
        "sprintf (t, \"%s\", 5);",
        "int_to_ascii (255, s, 2, 32);",
        "splitIntString (\"1 2 3\", g, 3);",
        "timeGetLocal (g);",
        "timeGetLocalString (s);",
        "convertIEEE32ToDouble (s + 1);",
        "iniFileReadString (\"\", \"a\", \"b\", \"default\", s, 9);",
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        const auto outcome = run_hostile(statement);
        EXPECT_EQ(outcome.run_errors, "3: OP_SIZE_CHK_I_ADD: Array bounds violated\n");
        EXPECT_EQ(outcome.run_result, -1);
        EXPECT_EQ(outcome.output, "777");
    }
}

TEST(HostileScripts, AStoreBeyondAnArrayChangesNoElement)
{
    // The index comes from a variable, so the store is refused while the script runs. Both
    // elements are printed afterwards: the 9 may not land in a neighbour or be moved to the
    // nearest valid index.
    const auto outcome = run_script("variables { int a[2] = { 3, 4 }; int i = 2; }\n" + on_start("a[i] = 9;") +
                                    on_start("print (a[0]); print (a[1]);"));
    EXPECT_EQ(outcome.output, "34");
}

TEST(HostileScripts, WildArgumentsThatTouchNothingAreNoError)
{
    // What counts is the bytes touched, not the limit given: "123" with its end mark fills s
    // exactly although 1000 are allowed, and two numbers fit into g. strcmp may compare an s
    // without an end mark, as "1234" and "13" differ at the second character, before the end of s.
    // Negative counts copy nothing.
    const char* const statements[] = {
        "fileClose (12345);",
        "memcpy (s, t, -1); strncpy (s, t, -1); strncat (s, \"12345\", -1);",
        "strncat (s, \"123\", 1000); splitIntString (\"1 2\", g, 1000);",
        "strncpy (s, \"1234\", 4); strncpy (t, s, 4); zero = strcmp (s, \"13\");",
        "sleep (-1); sleep_1ms (-1); zero = random (0) + random (-1);",
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        const auto outcome = run_hostile(statement);
        EXPECT_EQ(outcome.run_errors, "");
        EXPECT_EQ(outcome.output, "on 777");
    }
}

TEST(HostileScripts, WithoutCheckedArraysNativesStopAtTheEndOfTheSegment)
{
    TestScript script;
    script.checked_arrays = false;
    ASSERT_EQ(script.compile(on_start("char s[4]; strcpy (s, \"abc\"); write (s);\nmemcpy (s, s + 1, 1000000);")), 0);
    script.run();
    EXPECT_EQ(script.outcome.output, "abc");
    EXPECT_EQ(script.outcome.run_errors, on_line(2, machine_error::array_bounds));
}

} // namespace
