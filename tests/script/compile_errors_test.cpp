/*
 * Feeds faulty scripts to the compiler and compares the complete error text, line number included.
 * Most cases go through expect_errors(), which sets a fragment between a shared beginning and end;
 * syntax errors and parser stack overflows are checked apart because compile() returns other codes
 * for them. The remaining tests cover what surrounds an error: warnings that leave a script
 * runnable, a compile that follows a failed one, and thousands of randomly altered scripts that
 * must either compile or give a reason.
 */
#include "script_fixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <sstream>

namespace {

// The error is kept without its line number and line end, which the checking loop adds.
struct FailingCase {
    std::string source;
    std::string error;
};

/// Each source, placed on line 2 between `before` and `after`, must fail with just that error.
void expect_errors(const std::string& before, const std::string& after, std::initializer_list<FailingCase> cases)
{
    for (const auto& c : cases) {
        // A new script for each case keeps the messages of one from showing up in the next.
        TestScript script;
        EXPECT_EQ(script.compile(before + "\n" + c.source + after), ScriptCompiler::failed) << c.source;
        EXPECT_EQ(script.outcome.errors, "2: " + c.error + "\n") << c.source;
    }
}

// Builds sources of a given length or depth; a count of 0 gives an empty string.
std::string repeated(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

} // namespace

TEST(ScriptCompileErrors, LexicalErrorsFailEvenWhereTheScriptCouldEnd)
{
    // What comes before is a complete script by itself, so a scanner that took the bad token for
    // the end of input would accept it. The unclosed comment runs to the end of the source but is
    // reported on the line where it begins.
    expect_errors("on start { }", "\nstop { }\n",
                  {
                      {"#include \"missing.sig\"", "Can not open include file 'missing.sig'"},
                      {"/* unclosed", "Error: Unexpected eof in comment"},
                      {"12x5", "Malformed number '12x5'"},
                      {"1e+", "Malformed number '1e'"},
                      {"'a", "Unterminated character constant."},
                      {"on key \"a\\\"", "Unterminated string constant."},
                      {"init { write (\"" + std::string(511, 'x') + "\"); }", "String constant too long."},
                  });
    // The counterpart to the 511 characters above: 510 are still accepted.
    EXPECT_EQ(script_output(on_start("print (strlen (\"" + std::string(510, 'x') + "\"));")), "510");

    TestScript script;
    // The file includes itself from its third line. The expected "3:" therefore shows that the
    // line is counted within the included file, as the main source has just one.
    script.files["self"] = "\n\n#include \"self\"\n";
    EXPECT_EQ(script.compile("#include \"self\""), ScriptCompiler::failed);
    EXPECT_EQ(script.outcome.errors,
              "3: Can not include file 'self' - no more than 8 files can be recursively included.\n");
}

TEST(ScriptCompileErrors, SyntaxErrorsNameTheFewTokensThatCouldFollow)
{
    // Up to four possible tokens are listed in the message. After `1 +` and at the end of an open
    // block the message has no list.
    const FailingCase cases[] = {
        {"int global;", "parse error, expecting `'(''"},
        {"on start { int x, y; x = y = 1; }", "parse error, expecting `';''"},
        {"on start { int x y; }", "parse error, expecting `';'' or `',''"},
        {"on start { for (;;) ; }", "parse error, expecting `T_IDENT' or `T_INC' or `T_DEC' or `T_OUTPUT'"},
        {"on start { print (?); }", "parse error, expecting `')''"},
        {"on start { print (1 +); }", "parse error"},
        {"on start {", "parse error"},
    };
    for (const auto& c : cases) {
        TestScript script;
        EXPECT_EQ(script.compile(c.source), ScriptCompiler::syntax_error) << c.source;
        EXPECT_EQ(script.outcome.errors, "1: " + c.error + "\n") << c.source;
    }
}

TEST(ScriptCompileErrors, NestingIsOnlyLimitedByTheParserStack)
{
    // A `1` inside the given number of parentheses, which the parser has to keep on its stack
    // until they close.
    const auto nested = [](int depth) {
        return on_start("print (" + repeated("(", depth) + "1" + repeated(")", depth) + ");");
    };
    EXPECT_EQ(script_output(nested(5000)), "1");
    // Nests statements and calls together. The 101 closing parentheses are those of the 100 abs
    // calls and the one of print.
    EXPECT_EQ(script_output(on_start(repeated("if (1) ", 200) + "print (" + repeated("abs (", 100) + "2" +
                                     repeated(")", 101) + ";")),
              "2");

    // More than twice the depth that passed above. The overflow must come back as a result code of
    // its own with a message, not as a crash.
    const ScriptOutcome too_deep = run_script(nested(11000));
    EXPECT_EQ(too_deep.compile_result, ScriptCompiler::stack_overflow);
    EXPECT_EQ(too_deep.errors, "1: parser stack overflow\n");
}

TEST(ScriptCompileErrors, ChecksStatementsAndExpressions)
{
    expect_errors(
        "variables { struct S { int x; }; S s; int i, a[2]; char c; double d; string t; void v (); void r (int &p); }"
        "on start {",
        "}",
        {
            {"i = nothing;", "Symbol 'nothing' not found."},
            {"i.x = 1;", "Operator '.' is only valid on right side of struct."},
            {"s.y = 1;", "Component 'y' not found in struct 'S'."},
            {"s.byte (0) = 1;", "Component 'byte' not found in struct 'S'."},
            {"i[0] = 1;", "Left side of [] must be of array type"},
            {"a[0][0] = 1;", "Left side of [] must be of array type"},
            {"a[s] = 1;", "Array offset must be of type integer."},
            {"write (a + 1.0);", "Array offset must be of type integer."},
            {"i = -v ();", "'void' type not allowed for '-'"},
            {"i = ~d;", "'~' not allowed for type 'double'."},
            {"i = (int) s;", "Invalid type for casting to 'int'"},
            {"i = 1 + v ();", "'void' type not allowed in binary operation"},
            {"i = s * 2.0;", "Invalid data types (struct,double) for binary operator"},
            {"i = t | t;", "Invalid data types (string,string) for binary integer-operator"},
            {"i = sizeof (q);", "sizeof(q) is not known because q is undefined."},
            {"i = sizeof (v);", "sizeof(v) is not known for this type."},
            {"i = elCount (i);", "elCount() is not known for this type."},
            {"s--;", "'--' not allowed for type 'struct'."},
            {"++M_PI;", "Non lvalue not allowed for ++ operator."},
            {"M_PI = 3;", "Constant 'M_PI' not allowed on left side of assignment."},
            {"M_PI *= 3;", "Non lvalue not allowed for += operator."},
            {"i = v ();", "'void' type not allowed in assignment"},
            {"i = s;", "Structs or array types are not allowed in assignments"},
            {"a = a + 1;", "Structs or array types are not allowed in assignments"},
            {"t = 1;", "Invalid type 6 on left side of assignment."},
            {"d %= 2;", "lvalue of type 'int' required"},
            {"s += 1;", "Invalid data type - no suited operator available."},
            {"output (s);", "Function \"canSendMessage\" not defined."},
            {"v (1);", "Invalid parameter count in function call"},
            {"printf ();", "Invalid parameter count in function call"},
            {"r (i);", "Parameter 1 is a reference parameter; use '&' before it"},
            {"r (&c);", "Type of reference parameter 1 is char; expected int"},
            {"r (&M_PI);", "Symbol 'M_PI' cannot be passed as a reference."},
            {"print (\"x\");", "Function parameter 1 must be of type char[]"},
            {"if (1) break;", "'break' is not allowed outside of loops."},
            {"switch (1) { case 1: continue; }", "'continue' is not allowed outside of loops."},
            {"switch (1) { default: default: }", "'default' must not be defined twice in switch-statement."},
            {"return 1;", "Return not allowed in startup code"},
            {"int f () { }", "Definition of function only possible on top level."},
        });
}

// The sizes are chosen so that a 32-bit product would wrap: 65536 * 16384 ints of 4 bytes are
// exactly 2^32 bytes, as are the 0x40000000 ints of the struct component. A check made after the
// multiplication would see 0 and let them pass.
TEST(ScriptCompileErrors, ChecksDefinitions)
{
    // The variables block is left open for the fragment, and the closing brace follows it. The
    // struct ends in a char array of two, which the cases on nested and string initializers need.
    // A string needs room for its terminator too: "abc" is refused for three characters.
    expect_errors(
        "variables { struct S { int x; char a[2]; }; int i;", "}",
        {
            {"const i = 1;", "Symbol \"i\" already defined"},
            {"Unknown u;", "Ident 'Unknown' not found"},
            {"message m;", "Message 'm' not found"},
            {"struct T { int a; char a; };", "Component with name 'a' already defined."},
            {"int a[0.5];", "Array dimension must be > 0."},
            {"int a[i];", "Symbol 'i' must be a constant"},
            {"const z = 1 / 0;", "Division by zero in integer constant expression"},
            {"const z = 1 / 0.0;", "Division by zero in double constant expression"},
            {"const z = 1 % 0.5;", "Modulo zero in constant-expression not allowed"},
            {"int a[65536][16384];", "Variables are too large for the data segment."},
            {"void f () { double a[0x7fffffff][0x7fffffff]; }", "Variables are too large for the data segment."},
            {"struct T { int a[0x40000000]; };", "Component 'a' is too large for the data segment."},
            {"char a[][0x7fffffff] = { { 1 } };", "Initializer is too large."},
            {"int a[2] = { 1, 2, 3 };", "Too many initializers for array"},
            {"int a = { 1, 2 };", "Too many initializers for array"},
            {"int a[2][1] = { { 1, 2 } };", "Too many initializers for array"},
            {"int a[2] = { { 1 } };", "Too many levels of initializers"},
            {"int a[2] = { x = 1 };", "No 'struct' definition"},
            {"char a[3] = \"abc\";", "Too many characters in initializing string"},
            {"char a[2][3] = { \"abc\" };", "Too many characters in initializing string"},
            {"char a[2][3] = \"a\";", "Two-dimensional array needs two-dimensional initializer"},
            {"int a[3] = \"a\";", "Only arrays of 'byte' and 'char' can be initialized in this way"},
            {"S s = \"a\";", "String initializer not allowed for 'struct type'"},
            {"S s = { a = { \"a\" } };", "Array initializer nested too deep"},
            {"S s = { 1, 2 };", "Illegal type for initialized 'struct'"},
            {"S s = { 1, { 2 }, 3 };", "Too many 'struct' initializers"},
            {"S s = { y = 1 };", "Component 'y' not found"},
            {"S s[2] = { 1 };", "Illegal type for initialized array"},
            {"S s = 1;", "Invalid type 7 on left side of assignment."},
        });
}

// Most cases declare `f` again with one thing changed: the number of parameters, the return type,
// the parameter type, reference, array or open parameter list. Each has to differ in that one
// point from `int f (int a)`, or another message could come first.
TEST(ScriptCompileErrors, ChecksFunctionsAndHooks)
{
    // Here the beginning is complete, so the fragments stand at the top level, where functions and
    // hooks belong. The list of 65 parameters ends in a dangling comma, which goes unreported
    // because the limit is exceeded before the parser gets there.
    expect_errors(
        "variables { int i; } int f (int a);", "",
        {
            {"int i ();", "Function name \"i\" already defined"},
            {"int f ();", "Function \"f\" previously defined with different count of paramters"},
            {"void f (int a);", "Different return type in redifinition of function \"f\""},
            {"int f (double a);", "Different parameter in function redefinition"},
            {"int f (int &a);", "Different parameter in function redefinition"},
            {"int f (int a[]);", "Different parameter in function redefinition"},
            {"int f (int a, ...);", "Different parameter in function redefinition"},
            {"int f (int a) { int a; }", "Symbol \"a\" already defined"},
            {"void g () { return 1; }", "Attempt to return type 'int' from function with return type 'void'."},
            {"string g ();", "Type 'string' is not allowed as function return type."},
            {"void g (string s);", "Type 'string' is not allowed as function parameter."},
            {"void g (" + repeated("int a, ", 65) + ");", "Too many function parameter."},
            {"on nothing { }", "Invalid 'on nothing' hook detected"},
            {"thread { }", "Invalid 'thread' hook detected"},
        });
}

TEST(ScriptCompileErrors, WarningsLeaveTheScriptUsable)
{
    const ScriptOutcome outcome = run_script("variables { struct S { int a; double b; }; S s = { 1.7, 2 }, t;\n"
                                             "int a[2] = { 1.5 }; }\n"
                                             "void f (int p) { { int p; } a[2] = elCount (a); }\n"
                                             "on start { t = s; print (t.a + t.b); }");
    // The initializer 1.7 is cut to 1 for the int component, and 1 + 2 gives 3 after the struct
    // has been copied to `t`.
    EXPECT_EQ(outcome.output, "3");
    // In the last warning both sizes are 12, an int of 4 bytes and a double of 8. `s` lies at
    // address 0 and `t` right behind it at 12, written as 00000c.
    EXPECT_EQ(outcome.warnings, "1: Floating-point 'struct' initializer truncated\n"
                                "2: Floating-point array initializer truncated\n"
                                "3: Definition of variable \"p\" hides local parameter\n"
                                "3: Array bounds violated\n"
                                "3: elCount() with no address not implemented\n"
                                "4: Check assign ('t', 's', 12, 12, 00000c, 000000, al(0, 1), ref(0, 0))\n");
}

TEST(ScriptCompileErrors, AFailedCompileDoesNotSpoilTheNext)
{
    // One TestScript serves both compiles, unlike in the other tests, because what the first
    // leaves behind is the point.
    TestScript script;
    // Breaks off at the undefined `oops` with a parameter, a local and a loop block still open.
    ASSERT_NE(script.compile("void f (int x) { int i; for (i = 0; i < 1; i++) { int y; oops (); } }"), 0);
    // Uses the names `x`, `i` and `y` again. Scopes left over from the failed compile would make
    // them clash or resolve to the wrong variable; otherwise the sum is 1 + 2 + 3.
    ASSERT_EQ(script.compile("on start { int x = 1, i = 2; { int y = 3; print (x + i + y); } }"), 0);
    script.run();
    // Joining both texts makes a run-time error show up in the failure message.
    EXPECT_EQ(script.outcome.output + script.outcome.run_errors, "6");
}

TEST(ScriptCompileErrors, MutatedScriptsEitherCompileOrReportWhy)
{
    // Tokens are separated by blanks, so that whole ones can be exchanged.
    std::istringstream original(R"(
        variables { typedef struct { int x ; char data [ 4 ] ; double d ; } P ; enum E { A , B = 3 } ; const K = 2 * B ;
          P p = { 1 , data = { 2 , 3 } } , q [ 2 ] ; int m [ ] [ 2 ] = { { 1 } , { 2 , 3 } } ; char s [ 8 ] = "ab" ;
          string t ; P make ( ) { return p ; } }
        double f ( int & r , P u , char w [ ] , ... ) { byte b = 'a' ; r += u . byte ( 1 ) << b -- ; u = q [ 1 ] ;
          if ( r && ! u . d ) return w [ 0 ] ; else return - 1.5 ; }
        on start { int i ; for ( i = 0 ; i < elCount ( m ) ; i ++ ) { switch ( m [ i ] [ 1 ] ) { case K : continue ;
          default : p . d = f ( & i , p , s + 1 , "x" ) % 2 ; break ; } } do { strcpy ( s , "xyz" ) ; make ( ) ; }
          while ( ( int ) p . d > sizeof ( P ) ) ; while ( ~ i == 0 ) q [ i ] . x /= i ; }
    )");
    const std::vector<std::string> tokens(std::istream_iterator<std::string>(original), {});
    // The fixed seed gives the same mutants on each run, so a failure can be repeated.
    std::mt19937 random(1);
    // An index by remainder, so the collection must not be empty. That holds here: splitting at
    // blanks yields no empty token, and each round alters a fresh copy.
    const auto pick = [&random](const auto& items) { return random() % items.size(); };

    int compiled = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> mutated = tokens;
        std::string& victim = mutated[pick(mutated)];
        // The last digit of the round picks the change: 0 overwrites one character with a random
        // byte, which may be a null or lie outside ASCII; 1 inserts a random token behind the
        // victim; 2 deletes it; 3 to 9 replace it with another token.
        if (round % 10 == 0)
            victim[pick(victim)] = static_cast<char>(random());
        else
            victim = (round % 10 == 1 ? victim + ' ' : "") + (round % 10 == 2 ? "" : tokens[pick(tokens)]);
        std::string source;
        for (const std::string& token : mutated)
            source += token + ' ';

        // The flag alternates with the round. As the kind of change depends on the last digit,
        // overwritten bytes and deletions are always tried with true and insertions with false.
        TestScript script(round % 2 == 0);
        const bool accepted = script.compile(source) == 0;
        // Holds in both directions: a refused script must give a reason, and an accepted one must
        // have no error text. The source is printed on failure, as it cannot be read from the
        // round number.
        ASSERT_EQ(accepted, script.outcome.errors.empty()) << source;
        if (accepted) {
            // What a mutant prints is not known in advance, so nothing is compared; accepted code
            // only has to run and return.
            script.run();
            ++compiled;
        }
    }
    // Keeps the test from becoming empty. If nearly all 3000 mutants were refused, hardly any
    // generated code would be run.
    EXPECT_GT(compiled, 50);
}
