/*
 * Runs short scripts and compares what they print, which pins down the language where it departs
 * from C as well as where it agrees. Most tests hand tables of source and output to two helpers,
 * one for whole programs and one that tries the same statements in a hook and in a function,
 * because the two keep variables in different storage. The last tests look at run errors instead:
 * the line they name and the bounds they guard.
 */
#include "script_fixture.h"

#include <gtest/gtest.h>

namespace {

struct PrintingCase {
    const char* source;
    const char* output;
};

void expect_scripts_print(std::initializer_list<PrintingCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(script_output(c.source), c.output) << c.source;
}

// Expects the same output from both places, so a case must not rely on anything that differs
// between them, such as the first value of a variable that is not initialized.
void expect_statements_print(std::initializer_list<PrintingCase> cases)
{
    for (const auto& c : cases) {
        // Variables live in the data segment in a hook and in the call frame in a function.
        EXPECT_EQ(script_output(on_start(c.source)), c.output) << c.source;
        const std::string function = "void f () { " + std::string(c.source) + " }\n";
        EXPECT_EQ(script_output(function + on_start("f ();")), c.output) << c.source;
    }
}

} // namespace

// Here `|` binds tighter than `<<`, and `&` tighter than `==`: `8 | 1 << 1` is 9 << 1 = 18, and `6
// & 3 == 2` is 2 == 2 = 1. A leading zero does not mean octal, so `010` is ten. An empty character
// constant is 0, which makes 65 + 0 + 10 = 75, and `'\0'` has the value of the backslash, 92.
// Shifts cut their operands to int: `5.9 << 1.9` is 5 << 1.
TEST(ScriptLanguage, EvaluatesIntegerExpressionsByItsOwnPrecedence)
{
    const struct {
        const char* expression;
        int value;
    } cases[] = {
        {"1 + 2 * 3 - 8 / 4", 5},
        {"-7 / 2", -3},
        {"-7 % 2", -1},
        {"1 << 2 + 3", 32},
        {"8 | 1 << 1", 18},
        {"6 & 3 == 2", 1},
        {"6 & 1 + 2", 2},
        {"1 | 3 ^ 1", 3},
        {"3 > 2 > 1", 0},
        {"1 < 2 == 1", 1},
        {"(2 >= 2) + (2 <= 1) + (2 != 1)", 2},
        {"1 || 0 && 0", 1},
        {"!5 + !0 + ~0 + +3", 3},
        {"-8 >> 1", -4},
        {"2147483647 + 1", -2147483647 - 1},
        {"0xFFFFFFFF", -1},
        {"4294967298", 2},
        {"010", 10},
        {"'A' + '' + '\\n'", 75},
        {"'\\0'", 92},
        {"''''", 39},
        {"'\xe4'", -28},
        {"5.9 << 1.9", 10},
        {"(int) -2.9", -2},
        {"0.5 && 1", 1},
        {"!0.5", 0},
        {"2 < 2.5", 1},
        {"sizeof (long) + sizeof (byte) + sizeof (float) + sizeof (M_PI)", 21},
    };
    for (const auto& c : cases) {
        const std::string statement = "print (" + std::string(c.expression) + ");";
        EXPECT_EQ(script_output(on_start(statement)), std::to_string(c.value)) << c.expression;
    }
}

// A compound assignment converts its right side to the type of the target first: with i = 2, `i *=
// 2.5` is 2 * 2 = 4, not 5. Narrow types keep the low byte, so 300 becomes 44 in a char and -1
// becomes 255 in a byte. An index is cut as well, and `a[1.9]` reads `a[1]`.
TEST(ScriptLanguage, ConvertsBetweenIntAndDouble)
{
    expect_statements_print({
        {R"(int i = 3; double d = i / 2; printf ("%g %g %g\n", d, i / 2.0, (i + 1) * 0.25 + i);)", "1 1.5 4\n"},
        {R"(printf ("%g %g %g %g %g\n", .5, 1., 1e3, 25E-1, 7.5 % 2);)", "0.5 1 1000 2.5 1.5\n"},
        {R"(int i = 2; double d = 2.5; i *= 2.5; d *= 2; printf ("%d %g %g\n", i, d, -d);)", "4 5 -5\n"},
        {R"(char c = 300; byte b = -1; int i = 1.9; printf ("%d %d %d\n", c, b, i);)", "44 255 1\n"},
        {R"(int a[3] = { 4, 5, 6 }; printf ("%d %g\n", a[1.9], (double) a[2] / 4);)", "5 1.5\n"},
    });
}

// The integer chain runs 105, 102, 51, 3, 48, 24, 29, 13, 12. In `a[i++] -= 5` the index must be
// evaluated once only, or i would not end at 1. Arguments are evaluated from left to right, which
// the step cases depend on. A step wraps within its type: a char goes from 127 to -128, then to
// -127.
TEST(ScriptLanguage, AssignsAndStepsEveryKindOfPlace)
{
    expect_statements_print({
        {R"(int i = 100; i += 5; i -= 3; i /= 2; i %= 16; i <<= 4; i >>= 1; i |= 5; i &= 15; i ^= 1; print (i);)",
         "12"},
        {R"(int a[2] = { 20, 7 }; int i = 0; a[i++] -= 5; a[i] /= 2; printf ("%d %d %d\n", a[0], a[1], i);)",
         "15 3 1\n"},
        {R"(int i = 5; printf ("%d %d %d %d\n", i++, ++i, i--, --i);)", "5 7 7 5\n"},
        {R"(double d = .5; printf ("%g %g %g %g\n", d++, ++d, d--, --d);)", "0.5 2.5 2.5 0.5\n"},
        {R"(char c = 127; printf ("%d %d %d %d\n", c++, ++c, c--, --c);)", "127 -127 -127 127\n"},
        {R"(byte b = 255; printf ("%d %d %d %d\n", b++, ++b, b--, --b);)", "255 1 1 255\n"},
        {R"(byte b[2]; char c[2]; b[0] = 200; b[1] = b[0]; c[1] = b[1]; c[1] += 1; print (c[1]);)", "-55"},
    });
}

// `&&` and `||` evaluate both sides, so both `i++` run and the last case prints 2. Case labels are
// cut to int and the first match wins: `case 3.5` takes 3 before `case 3` is reached. A `continue`
// inside a switch belongs to the loop around it, which is why no blank is written for i = 2. In a
// do loop it goes on to the condition.
TEST(ScriptLanguage, RunsControlFlow)
{
    expect_statements_print({
        {"if (1) if (0) print (1); else print (2); if (0) print (3); else if (1) print (4); else print (5);", "24"},
        {"if (0.5) print (1); if (0.0) print (2); double d = 2; while (d) { d -= 1; print (3); }", "133"},
        {"int i = 0; while (1) { i++; if (i == 2) continue; if (i == 5) break; print (i); }", "134"},
        {"int i = 0; do { i++; if (i == 3) continue; print (i); } while (i < 3); do break; while (1);", "12"},
        {"int i; for (i = 0; i < 6; i++) { if (i == 1) continue; if (i == 4) break; print (i); }", "023"},
        {"int i; for (i = 0; i < 3; i++); print (i); double d; for (d = 2; d; d -= 1) print (7);", "377"},
        {"int i, j, k; for (i = 0; i < 2; i++) { for (j = 0; j < 2; j += 1.0) { for (k = 0; k < 2; k++)"
         "print (i * 4 + j * 2.0 + k); write (\",\"); } write (\";\"); }",
         "01,23,;45,67,;"},
        {"int i; for (i = 0; i < 6; i++) { switch (i) { case 0: print (0); case 1: print (1); break;"
         "default: print (9); break; case 1 + 1: continue; case 3.5: print (3); break; case 3: print (8); }"
         "write (\" \"); }",
         "01 1 3 9 9 "},
        {"switch (2.7) { case 2: switch (5) { case 4: print (4); } print (2); } print (0);", "20"},
        {"print (1); return; print (2);", "1"},
        {"int i = 0; if (0 && i++) ; if (1 || i++) ; print (i);", "2"},
    });
}

// Arguments and results are converted to the declared types: f (255, 3) receives -1 in its char
// and returns 2. A function that ends without a return yields 0. The extra arguments of a variadic
// call must not shift the named ones, so f (9, 3, 1.5, "x") is still 6. Writing to a string
// argument must not change the literal, or the second pass would print `xb`.
TEST(ScriptLanguage, CallsFunctions)
{
    expect_scripts_print({
        {"int fib (int n) { if (n < 2) return n; return fib (n - 1) + fib (n - 2); } on start { print (fib (15)); }",
         "610"},
        {"int f (int n, int a, int b) { if (n == 0) return 0; return a + f (n - 1, a, b); }"
         "on start { print (f (400, 1, 2)); }",
         "400"},
        {"int sub (int x, int y); on start { print (sub (sub (9.9, 1), sub (3, 1))); }"
         "int sub (int a, int b) { return a - b; }",
         "6"},
        {R"(double half (double x) { return x / 2; } double two () { return 2; } double none () { }
            int cut () { return 2.9; } on start { printf ("%g %g %g %d\n", half (3), two (), none (), cut ()); })",
         "1.5 2 0 2\n"},
        {R"(char f (char c, byte b) { return c + b; }
            on start { double d; d = f (255, 3); printf ("%g %d\n", d, f (1, 257) + 1); })",
         "2 3\n"},
        {"int f (int a, int b, ...) { return a - b; } int g (...) { return 4; }"
         "on start { print (f (9, 2)); print (f (9, 3, 1.5, \"x\")); print (g (1, 2) + g ()); }",
         "768"},
        {"void h (int &r) { r += 2; r++; } void g (int &r) { h (&r); } void twice (double &d) { d *= 2; }"
         "on start { int i = 1; double d = 3; g (&i); twice (&d); print (i); print (d); }",
         "46"},
        {"void f (char s[]) { write (s); s[0] = 'x'; } on start { int i; for (i = 0; i < 2; i++) f (\"ab\"); }",
         "abab"},
        {"variables { int a = 1; int f () { return 5; } int b = f () + a; } on start { print (b); }", "6"},
    });
}

// An initializer writes only the elements it lists when it runs again. In the second pass of the
// loop a[0] is 1 again but a[2] still holds 7, which gives 8. Copying an array stops at the size
// of the target: `m[1] = r` takes 7 and 8 from the four values, and m[2][0] stays 5. An escape
// that is not known keeps its backslash.
TEST(ScriptLanguage, InitializesAndIndexesArrays)
{
    expect_statements_print({
        {"int m[2][3] = { { 1 }, { 4, 5 }, }; int i; for (i = 0; i < 6; i++) print (m[i / 3][i % 3]);", "100450"},
        {"int i; for (i = 0; i < 2; i++) { int a[3] = { 1, 2 }; if (i) print (a[2] + a[0]); a[2] = 7; a[0] = 9; }",
         "8"},
        {"double d[] = { 1, 2.5, }; int m[][2] = { { 1 }, { 2 }, { 3, 4 } }; char s[] = \"abc\";"
         R"(printf ("%d %d %d %d\n", sizeof (d), elCount (m), elCount (m[1]), sizeof (s)); print (m[2][1]);)",
         "16 3 2 4\n4"},
        {R"(char n[][4] = { "abc", "d" }; char s[6] = { "xy" }; write (n[1]); write (n[0] + 1); write (s + 2 - 1);)",
         "dbcy"},
        {"char s[] = \"a\\tb\\\\\\\"\\q\" \n \"\xff!\"; write (s);", "a\tb\\\"\\q\xff!"},
        {"int m[3][2] = { { 1, 2 }, { 3, 4 }, { 5, 6 } }; int r[4] = { 7, 8, 9, 9 }; m[1] = r;"
         "print (m[1][1]); print (m[2][0]);",
         "85"},
    });
    // A row passes as an array of its own, 4 + 5 + 6 = 15, and a whole matrix as one flat array,
    // 21 in total.
    expect_scripts_print({
        {"int sum (int a[], int n) { if (n == 0) return 0; return a[0] + sum (a + 1, n - 1); }"
         "on start { int m[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } }; print (sum (m[1], 3)); print (sum (m, 6)); }",
         "1521"},
    });
}

// Members are packed without padding: Shape takes 1 + 16 + 8 + 3 = 28 bytes and the unnamed struct
// 4 + 1 + 16 = 21. After a named initializer the next plain one belongs to the member that
// follows, so { 7, 8 } after `scale` fills `data`. Struct parameters refer to the caller's object
// with or without `&`: two moves add 6 to each y, which gives 12, and the scale of 9 is seen
// outside too.
TEST(ScriptLanguage, WorksWithStructs)
{
    const std::string types = R"(variables {
        typedef struct { int x; int y; } Point;
        struct Shape { char kind; Point corner[2]; double scale; byte data[3]; };
    })";
    const PrintingCase cases[] = {
        {"on start { print (sizeof (Shape)); struct { int a; char b; double c[2]; } s = { 1, 2 }; print (sizeof (s)); "
         "}",
         "2821"},
        {R"(on start { struct Shape s = { scale = 2, { 7, 8 }, corner = { { 1, 2 }, { y = 4 } } };
            printf ("%d %d %d %d %g %d\n", s.kind, s.corner[0].y, s.corner[1].x, s.corner[1].y, s.scale, s.byte (1)); })",
         "0 2 0 4 2 8\n"},
        {"on start { int i, j; for (i = 0; i < 2; i++) for (j = 0; j < 2; j++) {"
         "Point p = { 1, 2 }; print (p.x); print (p.y); p.x = 5; } }",
         "12121212"},
        {"void move (Point p) { p.y += 3; } void pass (Point p) { move (p); move (&p); }"
         "void all (Shape s) { int i; for (i = 0; i < elCount (s.corner); i++) pass (s.corner[i]); s.scale = 9; }"
         "on start { Shape s = { 0 }; all (s); print (s.corner[0].y + s.corner[1].y); print (s.scale); }",
         "129"},
        {"void set (Point to, Point from) { to = from; }"
         "on start { Point a[3] = { { 1, 2 }, { 3, 4 }, { 5, 6 } }; Point p; a[0] = a[1]; set (p, a[2]);"
         "print (a[0].y); print (a[1].y); print (p.x); }",
         "445"},
        {"int last (Point p[]) { return p[1].y; } on start { Point a[] = { { 1, 2 }, { 3, 4 } }; print (last (a)); }",
         "4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(script_output(types + c.source), c.output) << c.source;
}

// Constants take their type from the value, so `const int z` keeps 6.28319. Constant expressions
// group `|` and `^` from the left, giving (1 | 2) ^ 1 = 2, whereas at run time `1 | 3 ^ 1` is 1 |
// 2 = 3. An enumerator is cut to int and the next one counts on from there: B is 5, C is 6, and
// `a` takes 5 * 4 = 20 bytes.
TEST(ScriptLanguage, ComputesConstantsAndEnumerations)
{
    expect_scripts_print({
        {R"(variables { const x = 7 / 2, y = 7 / 2.0; const int z = M_PI * 2; const m = (-2147483647 - 1) / -1; }
            on start { printf ("%d %g %g %d\n", x, y, z, m); })",
         "3 3.5 6.28319 -2147483648\n"},
        {"variables { const a = 1 | 2 ^ 1, b = 1 << 1 + 1, c = ~5.5 & 15, d = !0.5 + 'a' % 7.9; }"
         R"(on start { printf ("%d %d %d %d\n", a, b, c, d); })",
         "2 4 10 6\n"},
        {"variables { enum E { A, B = 5.9, C }; enum E e = C; int a[B]; } on start { print (A); print (e); "
         "print (sizeof (a)); }",
         "0620"},
    });
}

// Locals of different hooks share memory, so `shared[1]` still holds the 2 written by the start
// hook, but they must not share it with a global declared later. The last case needs a frame as
// large as its biggest block: if it only had room for z, the nines of `inner` would overwrite y.
TEST(ScriptLanguage, KeepsScopesAndStorageApart)
{
    expect_scripts_print({
        {"variables { int i = 1; } on start { int i = 2; { int i = 3; print (i); } { int j = 4; } print (i); }"
         "stop { print (i); }",
         "321"},
        {"on start { int scratch[4] = { 9, 9, 9, 9 }; } variables { int later = 5; } stop { print (later); }", "5"},
        {"on start { int a[2] = { 1, 2 }; } stop { int shared[2]; print (shared[1]); }", "2"},
        {"int inner () { int a[4] = { 9, 9, 9, 9 }; return 0; }"
         "void outer () { { int x = 1; int y = 2; inner (); print (y); } int z; } on start { outer (); }",
         "2"},
    });
}

// Bytes that belong to no token are skipped, and a line break inside a string arrives as a plain
// newline without its carriage return.
TEST(ScriptLanguage, SkipsCommentsDirectivesAndForeignBytes)
{
    EXPECT_EQ(script_output("#define X 1\r\n#include <x.h>\r\n/** a\r\n**/ on start // b\r\n{ \xe4\xff print (0\r\n);"
                            "write (\"a\r\nb\"); } // end"),
              "0a\nb");
}

TEST(ScriptLanguage, IncludesFilesAndReportsLinesWithinThem)
{
    TestScript script;
    script.files["lib/math.sig"] = "\n#include \"zero.sig\"\nint broken ()\n{\n  return 1 / zero;\n}";
    // The empty lines make this file longer than the place it is included from, so a line count
    // that is not restored afterwards would show up in the errors.
    script.files["zero.sig"] = "variables { int zero; }\n\n\n\n\n\n\n";
    ASSERT_EQ(script.compile("on start { }\r\n"
                             "  # include \"lib\\math.sig\"\r\n"
                             "on start { broken (); }\r\n"
                             "stop { int i;\r\n"
                             "  for (i = 0; i < 2; i = 1 / zero)\r\n"
                             "    print (i);\r\n"
                             "}\r\n"
                             "stop { print (1 / zero\r\n\r\n + 1); }"),
              0)
        << script.outcome.errors;
    script.run();
    // The first 5 comes from the included file, the second from the step of the for loop, and 8 is
    // the line where the division stands although its statement ends two lines later. A run error
    // ends only its own hook: three hooks report one each, and the loop prints 0 before its step
    // fails.
    EXPECT_THAT(script.outcome.run_errors, testing::MatchesRegex("5: [^\n]*\n5: [^\n]*\n8: [^\n]*\n"));
    EXPECT_EQ(script.outcome.output, "0");
}

TEST(ScriptLanguage, GivesEveryAddressTheSizeOfItsObject)
{
    // The limit is that of the object passed, not of the memory around it. `a + 2` leaves two of
    // four elements, a single element or a converted 5 allows index 0 only, and strcpy into `s.a`
    // must stop at two bytes although `s.b` follows within the same struct.
    const char* const overruns[] = {
        "on start { int m[2][3]; int i = 5; m[1][i] = 1; }",
        "on start { int g[2]; g[-1] = 1; }",
        "void f (int a[]) { a[2] = 1; } on start { int a[4]; f (a + 2); }",
        "void f (int a[]) { a[3] = 1; } on start { int m[2][3]; f (m[1]); }",
        "void f (int a[]) { a[1] = 1; } void g (int &r) { f (&r); } on start { int i; g (&i); }",
        "void f (double a[]) { a[1] = 1; } on start { f (5); }",
        "void f (int a[]) { a[1] = 1; } on start { int a[4]; int i; f (a[i]); }",
        "variables { struct S { char a[2]; char b[2]; }; } void f (S s) { strcpy (s.a, \"abc\"); } on start { S s; f "
        "(s); }",
        "variables { struct S { char a[2]; }; } on start { S s; memcpy (s, \"abc\", 3); }",
    };
    for (const char* source : overruns) {
        const ScriptOutcome outcome = run_script(source);
        // The sources have to compile without a message, since the bounds are checked during the
        // run.
        EXPECT_EQ(outcome.errors, "") << source;
        EXPECT_THAT(outcome.run_errors, testing::HasSubstr("Array bounds violated")) << source;
    }
}
