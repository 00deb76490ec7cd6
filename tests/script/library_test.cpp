/*
 * Runs small scripts that call the built-in functions and compares what they print with literal
 * text. The table tests go through expect_outputs, which wraps the statements in with_variables
 * and hands them to script_output, so a row is compiled and run with the optimizer off and on and
 * must end without an error. The file tests use a fixture with a temporary folder and compile and
 * run a script once, because a second run would meet the files that the first one left. There a
 * run-time error is appended to the printed text, so one comparison covers both.
 */
#include "script_fixture.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/programs.h"

namespace {

using testing::ElementsAre;

// The body of an `on start` hook and the whole text it must print. A row whose script prints no
// newline has none in its expected text either.
struct Case {
    const char* statements;
    const char* output;
};

/// The statements may use s, t, r and n.
std::string with_variables(std::string_view statements)
{
    return "variables { char s[64]; char t[64]; int r[9]; int n; int f; }" + on_start(statements);
}

void expect_outputs(std::initializer_list<Case> cases)
{
    // Held for the whole loop: numbers must be printed and read with a point although the C locale
    // uses a comma.
    const test_support::CommaLocale locale;
    for (const Case& c : cases)
        EXPECT_EQ(script_output(with_variables(c.statements)), c.output) << c.statements;
}

TEST(Builtins, Format)
{
    // `%c` takes the low byte: 65 + 256 is 321, which leaves 65, an "A". A width pads but does not
    // cut, so `%1d` prints 123 in full. A conversion that is not supported vanishes without using
    // up an argument: of "%5.2f %ld %d" with 7, "%5." and "%l" go, "2f" and "d" stay as plain
    // text, and `%d` gets the 7. A conversion without an argument ends the text there, so "%d %d!"
    // with 1 gives "1 " and loses the "!".
    expect_outputs({
        {R"(printf ("%d%% %x %u %c\n", 5, -1, -1, 65 + 256);)", "5% ffffffff 4294967295 A\n"},
        {R"(printf ("%5d|%05d|%02x|%1d|%03s|\n", -42, -42, 10, 123, "ab");)", "  -42|-0042|0a|123| ab|\n"},
        {R"(printf ("%d\n", 1 << 31);)", "-2147483648\n"},
        {R"(printf ("%f %g %9g %g %g\n", 1.5, 1234567.0, 0.0001, 0.00001, 100.0);)",
         "1.5 1.23457e+06 0.0001 1e-05 100\n"},
        {R"(printf ("%5.2f %ld %d\n", 7);)", "2f d 7\n"},
        {R"(sprintf (s, "%d %d!", 1); write (s); sprintf (s, "a%"); write (s);)", "1 a"},
        {R"(printf ("a"); print (1); write ("%d"); printf ("b\nc");)", "1%dab\n"},
    });
}

// The number is 1009 blanks and a "1". It arrives as 1006 blanks and then the other 3 with the
// digit and the newline, so an over-long line is split but not shortened. The "b" has no newline
// and is held back; it comes out in front of the next run's "a" as "ba\n", which shows that
// pending text belongs to the program and outlives a run.
TEST(Builtins, PrintfHandsOverWholeLinesAcrossRuns)
{
    // Stores each call of output() as its own element, where the fixture's context would join them
    // and hide how the text was divided.
    struct Lines : ScriptContext {
        void output(std::string_view text) override { lines.emplace_back(text); }
        std::vector<std::string> lines;
    } context;

    TestScript script;
    // Taken before compiling, this is where the code of the only hook will begin, and so the entry
    // that both runs need.
    const int start = script.program->code_position();
    ASSERT_EQ(script.compile(on_start(R"(printf ("a\n%1010d\nb", 1);)")), 0);
    script.program->run(context, start);
    script.program->run(context, start);

    const std::string full(1006, ' ');
    EXPECT_THAT(context.lines, ElementsAre("a\n", full, "   1\n", "ba\n", full, "   1\n"));
}

TEST(Builtins, Mathematics)
{
    // Halves round away from zero, a value too large for an int gives 0, and the sign of the NaN
    // from sqrt (-1) is 0. convertDoubleToIEEE64 puts the low word in its second argument and the
    // high word in its third, hence f is printed before n. The bytes 0, 0, 0xc0, 0xbf are read as
    // 0xbfc00000, which is -1.5. In the last row r[0] to r[4] are all hit and r[5] is not, so
    // random (3) yields -2 to 2; with 999 draws a missed value is practically excluded.
    expect_outputs({
        {R"(printf ("%d %d %d %d\n", round (2.5), round (-2.5), round (-2.6), round (1e30));)", "3 -2 -3 0\n"},
        {R"(printf ("%d %d %g\n", floor (-1.5), ceil (-1.5), abs (-3));)", "-2 -1 3\n"},
        {R"(printf ("%d %d %d %d\n", sign (-2), sign (sqrt (-1)), is_positive (0), is_negative (0));)", "-1 0 1 0\n"},
        {R"(printf ("%g %g %g\n", sin (1), cos (1), tan (1));)", "0.841471 0.540302 1.55741\n"},
        {R"(printf ("%g %g %g\n", asin (0.5), acos (0.5), atan (0.5));)", "0.523599 1.0472 0.463648\n"},
        {R"(printf ("%g %g %g %g\n", sqrt (2), exp (2), log (M_E), log10 (1000));)", "1.41421 7.38906 1 3\n"},
        {R"(convertDoubleToIEEE32 (-1.5, &n); printf ("%x\n", n);)", "bfc00000\n"},
        {R"(convertDoubleToIEEE64 (0.1, &n, &f); printf ("%x %x\n", f, n);)", "3fb99999 9999999a\n"},
        {R"(s[2] = 0xc0; s[3] = 0xbf; printf ("%g\n", convertIEEE32ToDouble (s));)", "-1.5\n"},
        {R"(randomize (); for (n = 0; n < 999; n++) r[random (3) + 2] = 1; for (n = 0; n < 6; n++) print (r[n]);)",
         "111110"},
    });
}

TEST(Builtins, Texts)
{
    // strncpy adds no end mark after "XY" but fills up with zeros after "", so s + 2 is then empty
    // and s + 3 is still "def". memcpy copes with overlapping ranges, and strcmp takes characters
    // as unsigned, so 200 is greater than "a". splitIntString takes at most four digits for a
    // number and counts the "a" as ten: "123456 1a" gives 1234, 56 and 1 * 10 + 10 = 20. The last
    // row tries the bases -1, 8 and 17: 9 is "11" in base 8, and the others must replace the "x"
    // by an empty text.
    expect_outputs({
        {R"(strcpy (s, "ab"); strcat (s, s); strncat (s, "xyz", 2); write (s); print (strlen (s));)", "ababxy6"},
        {R"(strcpy (s, "abcdef"); strncpy (s, "XYZ", 2); write (s); strncpy (s, "", 3); write (s + 2); write (s + 3);)",
         "XYcdefdef"},
        {R"(strcpy (s, "abcdef"); memcpy (s + 1, s, 4); write (s);)", "aabcdf"},
        {R"(s[0] = 200; printf ("%d %d %d\n", strcmp ("a", "ab"), strcmp ("a", "a"), strcmp (s, "a"));)", "-1 0 1\n"},
        {R"(printf ("%d %d %d\n", atoi (" -0x1F"), atoi ("101b"), atoi ("12 34"));)", "-31 5 12\n"},
        {R"(printf ("%g %g %g %g\n", atod (" +1.5e2x"), atod ("2,5"), atod ("info"), atod (""));)", "150 2 0 0\n"},
        {R"(n = splitHexString2 ("0A1B 2", r, 9); printf ("%d: %d %d %d\n", n, r[0], r[1], r[2]);)", "3: 10 27 2\n"},
        {R"(print (splitHexString2 ("01,02", r, 9)); print (splitHexString4 ("01,02", r, 9));)", "10"},
        {R"(n = splitIntString ("123456 1a 7", r, 3); printf ("%d: %d %d %d\n", n, r[0], r[1], r[2]);)",
         "3: 1234 56 20\n"},
        {R"(int_to_ascii (255, s, 16, 10); write (s); int_to_ascii (-5, s, 10, 10); write (s);)", "ffH-5"},
        {R"(for (n = -1; n < 19; n += 9) { s[0] = 'x'; int_to_ascii (9, s, n, 9); write (s); })", "11"},
    });
}

TEST(Builtins, LocalTimeIsNowInEnglish)
{
    const test_support::CommaLocale locale;
    // The script reads a whole-second clock that may lag this one by a tick.
    const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 1);
    TestScript script;
    // The array is filled like C's struct tm: seconds first, months counted from 0 and years from
    // 1900, hence the additions.
    ASSERT_EQ(script.compile(with_variables(R"(timeGetLocalString (s); timeGetLocal (r);
        printf ("%s|%d %d %d %d:%d:%d\n", s, r[5] + 1900, r[4] + 1, r[3], r[2], r[1], r[0]);)")),
              0);
    script.run();

    const QStringList texts = QString::fromStdString(script.outcome.output).split('|');
    // 24 characters is the length of the form "Thu Jan  1 00:00:00 1970". A one-digit day is
    // padded with a second blank, which simplified() removes before the text is parsed.
    EXPECT_EQ(texts.front().size(), 24);
    for (const QDateTime& time : {QLocale::c().toDateTime(texts.front().simplified(), "ddd MMM d hh:mm:ss yyyy"),
                                  QLocale::c().toDateTime(texts.back().trimmed(), "yyyy M d h:m:s")}) {
        EXPECT_GE(time, before);
        EXPECT_LE(time, QDateTime::currentDateTime());
    }
}

class FileBuiltins : public testing::Test {
protected:
    /// Runs the statements once; "@" stands for the temporary folder.
    ScriptOutcome run(QString statements) const
    {
        // The script ends with this function, so by the time a test reads the folder its program
        // and the files it left open are gone.
        TestScript script;
        // Replaces each "@" in the text, so statements cannot use that character for anything
        // else.
        statements.replace('@', dir_.path());
        EXPECT_EQ(script.compile(with_variables(statements.toStdString())), 0) << script.outcome.errors;
        script.run();
        return script.outcome;
    }

    std::string output(const QString& statements) const
    {
        // Errors follow the output directly. In an expected text such as "01: OP_SIZE…" the 0 was
        // printed by the script and the 1 is the line number.
        const ScriptOutcome outcome = run(statements);
        return outcome.output + outcome.run_errors;
    }

    test_support::TempDir dir_;
};

TEST_F(FileBuiltins, AStructIsWrittenPackedAndLittleEndian)
{
    EXPECT_EQ(output(R"(struct { int a; char b; double c[2]; } v
        v.a = -2; v.b = 3; v.c[0] = 0.5; v.c[1] = -1e10;
        print (fileWriteBlock (fileOpenWriteBinary ("@/v"), v, sizeof (v)));)"),
              "1");
    // The "<" asks for little-endian values without padding, 4 + 1 + 2 * 8 = 21 bytes, and unpack
    // refuses another length. The size of the file is therefore checked along with its values.
    EXPECT_EQ(
        test_support::run_python("import struct, sys; print(struct.unpack('<ib2d', open(sys.argv[1], 'rb').read()))",
                                 {dir_.filePath("v")}),
        "(-2, 3, 0.5, -10000000000.0)\n");
}

TEST_F(FileBuiltins, OnlyTextModeReadsCrLfAsLf)
{
    // A size of 6 leaves room for 5 characters and the end mark, so "a\rb long" is read in two
    // pieces, and its lone "\r" is kept. The read that fails at the end empties s, so nothing
    // follows "[end]". The file has 19 bytes; text mode drops the "\r" of two line ends and gives
    // 17, hence "1719". Asking for 1000 bytes is no error for an array of 64, as fewer arrive.
    dir_.write("sub/lines", "one\r\n\r\na\rb long\nend");
    EXPECT_EQ(output(R"(f = fileOpenRead ("@\\sub\\lines"); while (fileReadLine (f, s, 6)) printf ("[%s]", s);
                        printf ("%s\n", s);)"),
              "[one][][a\rb l][ong][end]\n");
    EXPECT_EQ(output(R"(print (fileReadBlock (fileOpenRead ("@/sub/lines"), s, 1000));
                        print (fileReadBlock (fileOpenReadBinary ("@/sub/lines"), s, 1000));)"),
              "1719");
}

TEST_F(FileBuiltins, WritesAppendsSeeksAndDeletes)
{
    dir_.write("old", "x");
    // Three before the end of "abcd\n" is the "c", which becomes "C". The unknown origin 77 counts
    // from the start, so "A" replaces the "a". Seeking 9 back from position 1 fails with -1 and
    // leaves the file as it is. The append adds "1 ", since the second `%d` has no argument, and
    // the field of 2000 is cut to 1004 characters.
    EXPECT_EQ(output(R"(f = fileOpenWrite ("@/f"); print (fileWriteLine (f, "abcd\n"));
        print (fileSeek (f, -3, SEEK_END)); fileWriteLine (f, "C"); fileSeek (f, 0, 77); fileWriteLine (f, "A");
        print (fileSeek (f, -9, SEEK_CUR)); fileClose (f);
        print (filePrintf (fileOpenAppend ("@/f"), "%d %d", 1));
        filePrintf (fileOpenAppendBinary ("@/long"), "%2000d", 1); fileDelete ("@/old");)"),
              "00-10");
    EXPECT_EQ(dir_.read("f"), "AbCd\n1 ");
    EXPECT_EQ(dir_.read("long").size(), 1004);
    EXPECT_FALSE(QFile::exists(dir_.filePath("old")));
}

// After f is closed, and closed once more, another file is opened. The old handle must not lead to
// it, so g stays empty. The results also fix how functions signal failure: 0 for fileReadLine,
// fileWriteBlock and the open calls, 1 for fileWriteLine and filePrintf, -1 for fileReadBlock and
// fileSeek.
TEST_F(FileBuiltins, AClosedHandleStaysClosed)
{
    EXPECT_EQ(output(R"(f = fileOpenWrite ("@/f"); fileClose (f); fileClose (f); n = fileOpenWrite ("@/g");
        strcpy (s, "kept");
        printf ("%d %d %d %d ", fileReadLine (f, s, 9), fileWriteLine (f, s), fileWriteBlock (f, s, 1), filePrintf (f, s));
        printf ("%d %d %s ", fileReadBlock (f, s, 1), fileSeek (f, 0, 0), s);
        printf ("%d %d\n", fileOpenRead ("@/missing"), fileOpenRead ("@"));)"),
              "0 1 0 1 -1 -1 kept 0 0\n");
    EXPECT_EQ(dir_.read("g"), "");
}

TEST_F(FileBuiltins, AFullDiskIsAFailure)
{
    // The first 6 bytes fit into the limit of 10, the next 6 would make 12 and fail with 0.
    // fileWriteLine reports its failure as 1, and the ini entry, longer than 10 bytes with its
    // section, as 0.
    const test_support::FileSizeLimit limit(10);
    EXPECT_EQ(output(R"(f = fileOpenWrite ("@/f"); print (fileWriteBlock (f, s, 6)); print (fileWriteBlock (f, s, 6));
                        print (fileWriteLine (f, "x")); print (iniFileWriteInt ("@/i", "section", "entry", 1));)"),
              "1010");
}

TEST_F(FileBuiltins, TransfersStopAtTheEndOfTheArray)
{
    dir_.write("f", QByteArray(100, 'x'));
    for (const QString transfer :
         {R"(fileReadLine (fileOpenRead ("@/f"), s, 999))", R"(fileReadBlock (fileOpenReadBinary ("@/f"), s, 999))",
          R"(fileWriteBlock (fileOpenWrite ("@/g"), s, 999))"}) {
        // The transfer's hook is closed and a second one opened, whose end comes from on_start. It
        // runs although the first was aborted and prints t[0], the array declared after s: 0 means
        // that nothing spilled over.
        EXPECT_EQ(output(transfer + "; } on start { print (t[0]);"), "01: OP_SIZE_CHK_I_ADD: Array bounds violated\n");
    }
    EXPECT_EQ(dir_.read("g").size(), 64);
}

TEST_F(FileBuiltins, IniFilesKeepTheirEntries)
{
    const test_support::CommaLocale locale;
    dir_.write("i", "[old]\r\nexact=3.14159265\r\n");
    // The second write to "n" replaces the 1, so -7 is read back below. Success is 1; a file in a
    // folder that does not exist gives 0.
    EXPECT_EQ(output(R"(print (iniFileWriteInt ("@/i", "a", "n", 1)); iniFileWriteInt ("@/i", "a", "n", -7);
        print (iniFileWriteDouble ("@/i", "a", "d", 2.5)); print (iniFileWriteString ("@/i", "b", "t", "x=\"y\""));
        print (iniFileWriteInt ("@/missing/i", "a", "n", 1));)"),
              "1110");
    // The default comes back for a missing file, for /dev/zero and for a text that is no number.
    // How exact it is depends on the section: if that exists but lacks the entry, a double default
    // is rounded to six digits, 1234567 to 1234570, while without the section it stays 1234567.
    // iniFileReadString likewise returns 1 with the default in the first case and 0 in the second.
    // The old section, written with CRLF, survives the new entries.
    EXPECT_EQ(output(R"(
        printf ("%d %d %d ", iniFileReadInt ("@/i", "a", "n", 9), iniFileReadInt ("@/none", "a", "n", 9),
                iniFileReadInt ("/dev/zero", "a", "n", 8));
        printf ("%g %g ", iniFileReadDouble ("@/i", "a", "d", 9), iniFileReadDouble ("@/i", "b", "t", 9));
        printf ("%d ", iniFileReadDouble ("@/i", "a", "none", 3.14159265) == 3.14159);
        printf ("%d ", iniFileReadDouble ("@/i", "a", "none", 1234567.0) == 1234570.0);
        printf ("%d ", iniFileReadDouble ("@/i", "none", "none", 1234567.0) == 1234567.0);
        printf ("%d%s ", iniFileReadString ("@/i", "b", "t", "-", s, 64), s);
        printf ("%d%s ", iniFileReadString ("@/i", "b", "none", "-", s, 64), s);
        printf ("%d%s ", iniFileReadString ("@/i", "none", "t", "+", s, 64), s);
        printf ("%g\n", iniFileReadDouble ("@/i", "old", "exact", 0));)"),
              "-7 9 8 2.5 9 1 1 1 1x=\"y\" 1- 0+ 3.14159\n");
}

} // namespace
