/*
 * Exercises the editor's command line, from the parsing helpers up to real shell commands. Two
 * tests call the output line buffer and the search parser directly; the others type into a live
 * main window and read its message window, the active text or the recorded prompts. Commands run
 * in the fixture's temporary directory, which is why files are named by relative paths.
 */
#include "editor/commands/file_reference.h"
#include "editor/commands/search_command.h"
#include "editor_window_test.h"

using test_support::wait_until;
using testing::EndsWith;

namespace {

using Commands = EditorWindowTest;

TEST(OutputLineBuffer, WrapsAtBlanksAndLosesNothingHoweverTheOutputIsCut)
{
    const QByteArray output = "one two three four five six\r\n" + QByteArray(1500, 'x') + "\n\nrest";
    // At width 10 a line is broken after the first blank past the limit, and each continuation is
    // indented by four. Text without blanks is cut at 1024 bytes, which leaves 476 of the 1500.
    const QByteArrayList wrapped{"one two three ",
                                 "    four five ",
                                 "    six",
                                 QByteArray(1024, 'x'),
                                 "    " + QByteArray(476, 'x'),
                                 "",
                                 "rest"};
    const QByteArrayList whole{"one two three four five six", QByteArray(1500, 'x'), "", "rest"};
    // A piece of 1 separates the carriage return from its line feed, and 5000 hands over
    // everything at once. The lines must come out the same.
    for (const int piece : {1, 7, 5000}) {
        for (const int width : {10, OutputLineBuffer::no_wrapping}) {
            OutputLineBuffer buffer;
            QByteArrayList lines;
            for (int start = 0; start < output.size(); start += piece)
                lines += buffer.put(output.mid(start, piece), width);
            // The unfinished last line, "rest", comes out only on flush(). The choice of expected
            // list relies on no_wrapping being zero.
            EXPECT_EQ(lines + buffer.flush(), width ? wrapped : whole) << piece;
        }
    }
}

TEST(SearchCommand, ReadsDelimitersEscapesAndFlags)
{
    // The character after the command letter is the delimiter. A backslash before it is removed,
    // whereas the one in 'a\.' stays for the regular expression. A letter cannot be a delimiter,
    // so 'seq 3' is no search and is left to the shell. Fields not named here must keep their
    // defaults, as whole objects are compared.
    const std::pair<const char*, std::optional<SearchCommand>> cases[] = {
        {"/foo/", {{.pattern = "foo"}}},
        {"s|a/b|rw", {{.pattern = "a/b", .up = true, .whole_words = true}}},
        {R"(/x\/y\\/C)", {{.pattern = R"(x/y\)", .match_case = false}}},
        {"c/old/new/", {{.pattern = "old"}}},
        {R"(S  $a\.$me)", {{.pattern = R"(a\.)", .in_selection = true, .regexp = true}}},
        {"seq 3", std::nullopt},
        {"c", std::nullopt},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(SearchCommand::parse(line), expected) << line;
}

TEST_F(Commands, FindsTheFilesThatLinesName)
{
    const QString source = directory.write("src/io.c", "");
    const QString header = directory.write("inc/lib.h", "");
    // lib.h lies in inc, so it is found only through this path, which also starts with an empty
    // entry.
    settings_group("global").write_string("include_search_path", ";.;inc");
    // A name counts only if it leads to an existing file, so missing.c and the directory src give
    // nothing. Times such as 10:15 must not be taken for line numbers.
    const std::pair<QString, std::optional<FileReference>> cases[] = {
        {"src/io.c:42:7: warning: unused", {{source, 42}}},
        {"In file included from " + source + ":3,", {{source, 3}}},
        {"src/io.c(17) : error in expression", {{source, 17}}},
        {R"("lib.h", line 5: error)", {{header, 5}}},
        {"  # include <lib.h>", {{header}}},
        {R"(#include "lib.h")", {{header}}},
        {"24.12.2020  10:15     1.234 lib.h", {{header}}},
        {"lib.h is mentioned at 10:15", {{header}}},
        {R"("lib.h" is broken)", std::nullopt},
        {"missing.c:3: error", std::nullopt},
        {"src", std::nullopt},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(extract_filename_and_linenumber(line.toUtf8()), expected) << line.toStdString();
}

TEST_F(Commands, ADoubleClickOnACompilerErrorOpensItsLine)
{
    directory.write("bad.c", QByteArray("\n").repeated(41) + "int x = ;\n");
    directory.write("Makefile", "all:\n\t@cc -c bad.c\n");
    // MAKEFLAGS is emptied so that options of a make that runs the tests do not change this one.
    // The 2 expected below is make's exit status after a failed recipe.
    run("MAKEFLAGS= make --no-print-directory");
    ASSERT_THAT(output(), EndsWith("done(2).\n"));

    TvaEditorIO& messages = window->message_window();
    // The search puts the cursor on the compiler's message, so that the signal below can carry
    // that line's number and text.
    ASSERT_TRUE(messages.search_text("bad.c:42", true, true, false, false, false));
    emit messages.double_click_on_cursor_line(messages.cursor_line() - 1, messages.cursor_line_text());
    ASSERT_NE(documents().active(), nullptr);
    EXPECT_EQ(documents().active()->cursor_line_text(), "int x = ;");
}

TEST_F(Commands, AllOutputArrivesAndNothingWaitsForInput)
{
    run("seq 100000");
    // The 100,000 numbers plus four lines that do not come from seq.
    EXPECT_EQ(window->message_window().line_count(), 100'004);
    EXPECT_THAT(output(), EndsWith("99999\n100000\ndone(0).\n"));

    window->show_message_window();
    enter("cls");
    // cat ends only if its input is closed; otherwise the command would never finish. The doubled
    // percent sign must be echoed as typed, and the output without a final line break must not run
    // into the "done" line.
    run("cat; printf '%%s'; exit 3");
    EXPECT_EQ(output(), "\ncat; printf '%%s'; exit 3:\n%s\ndone(3).\n");
    EXPECT_TRUE(window->message_window().isVisible());

    directory.write("message", "‘ä’\n\xe4\n€\n");
    run("cat message");
    // Text that Latin-1 can hold is turned into it, with the curly quotes made plain. The lone
    // \xe4 is not UTF-8 and passes unchanged, and the line with € keeps its UTF-8 bytes.
    EXPECT_THAT(output(), EndsWith("\n'\xe4'\n\xe4\n€\ndone(0).\n"));
}

TEST_F(Commands, StoppingOrQuittingEndsTheChildrenToo)
{
    const auto start_child = [this] {
        // Removes the file of an earlier call, or the wait below would end at once with the old
        // process number.
        QFile::remove("pid");
        // The number is written under another name and then moved, so pid never exists half
        // written. The second sleep keeps the command itself running.
        enter("sleep 99 & echo $! > new; mv new pid; sleep 99");
        EXPECT_TRUE(wait_until([] { return QFile::exists("pid"); }));
        // A process that has ended has no program, even before it is reaped.
        return [program = "/proc/" + directory.read("pid").trimmed() + "/exe"] { return !QFile::exists(program); };
    };

    const auto first_has_ended = start_child();
    enter("echo second");
    // The second command is refused, not queued, while the first one runs.
    EXPECT_EQ(prompts.messages, QStringList{"There is already a external command in execution"});
    entry("Stop Command").trigger();
    EXPECT_THAT(output(), EndsWith("done(-1).\n"));
    EXPECT_TRUE(wait_until(first_has_ended));

    const auto second_has_ended = start_child();
    // Destroying the window has to end the background process as well, not just the shell that
    // started it.
    window.reset();
    EXPECT_TRUE(wait_until(second_has_ended));
}

TEST_F(Commands, BuiltInCommandsWorkOnTheActiveText)
{
    directory.write("a.c", "one\ntwo\nthree\n");
    enter("  e *.c");
    ASSERT_NE(documents().active(), nullptr);
    TvaEditorIO& text = *documents().active();
    enter("3");
    EXPECT_EQ(text.cursor_line_text(), "three");
    enter("/ONE/rc");
    EXPECT_EQ(text.cursor_line_text(), "one");
    enter("tw 12");
    choose(text, " N(12)");
    EXPECT_EQ(text.tab_width(), 12);
    EXPECT_EQ(output(), "");

    enter("cd missing");
    EXPECT_EQ(output(), "No such directory: missing\n");
    // A failed cd must leave the current directory as it was.
    EXPECT_EQ(QDir::current(), QDir(directory.path()));
    enter("e missing/*.c");
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_THAT(prompts.messages[0].toStdString(), testing::HasSubstr("missing"));
}

TEST_F(Commands, ChangesOnDiskAreReportedOnceAfterACommand)
{
    // The name starts with a dash and contains a blank, so it could be mistaken for an option or
    // for two names.
    TvaEditorIO& text = open("-a b.c", "old\n");
    prompts.answers = {Answer::yes};
    run("echo changed > '-a b.c'");
    EXPECT_EQ(content_of(text), "changed\n");
    choose(text, "Make file READONLY");
    EXPECT_FALSE(entry("&Save").isEnabled());
    choose(text, "Make file WRITABLE");
    EXPECT_TRUE(entry("&Save").isEnabled());
    // Changing the write permission through the menu must not bring up a second question about
    // reloading.
    EXPECT_EQ(prompts.messages.filter("Reload ?").size(), 1);
}

} // namespace
