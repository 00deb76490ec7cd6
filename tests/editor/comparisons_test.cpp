/*
 * Runs the editor's diff commands against plain files and real git, CVS and Mercurial repositories
 * made in the temporary directory. Each test prepares files with shell commands, starts a
 * comparison by command line or context menu, and checks both sides of the diff window that opens.
 * Empty lines in the expected texts are often fillers that keep equal lines level. Failures must
 * show up in the message window and must not look like equal files.
 */
#include "editor_window_test.h"
#include "support/programs.h"

#include <QPlainTextEdit>

using testing::HasSubstr;

namespace {

class Comparing : public EditorWindowTest {
protected:
    // Sends temporary files to a directory of their own, where leftovers can be detected. The base
    // class has already created the window by then, so this affects only files made later.
    Comparing() { qputenv("TMPDIR", temporary_.path().toLocal8Bit()); }

    ~Comparing() override
    {
        // Runs before the base class closes the window, so temporary files must be gone by the end
        // of the test and not just when the editor quits.
        EXPECT_TRUE(QDir(temporary_.path()).isEmpty());
        qunsetenv("TMPDIR");
    }

    QByteArray shell(const QString& script)
    {
        // With -e the script stops at the first failing command. It runs in the test's current
        // directory.
        const auto result = test_support::run_program("sh", {"-ec", script});
        EXPECT_EQ(result.exit_code, 0) << result.errors.toStdString();
        return result.output;
    }

    // A commit needs a name and an address; setting them in the repository makes the tests
    // independent of the user's own settings.
    void create_git_repository() { shell("git init -q; git config user.name T; git config user.email t@example.org"); }

    /// Checks the one diff window, filler lines included, and closes it.
    void expect_diff(const std::string& left, const std::string& right)
    {
        ASSERT_EQ(diff_windows().size(), 1) << output();
        // Deletes the window on return, so that the next call again finds exactly one.
        const std::unique_ptr<TvaDiff> diff(diff_windows().first());
        EXPECT_EQ(content_of(diff->left_editor()), left);
        EXPECT_EQ(content_of(diff->right_editor()), right);
    }

private:
    QTemporaryDir temporary_;
};

TEST_F(Comparing, TheTextWithItsFileAndOtherFiles)
{
    TvaEditorIO& text = open("-a b.c", "one\ntwo\n");
    run("diff");
    EXPECT_EQ(prompts.messages, QStringList{"No differences found !"});

    text.jump_to_line(2);
    // Puts an x before "two" without saving, so the file on disk and the text now differ.
    text.execute_command("x");
    choose(text, "Diff to disk file");
    expect_diff("one\ntwo\n", "one\nxtwo\n");
    EXPECT_TRUE(text.is_modified());

    directory.write("other", "zero\none\ntwo\n");
    run("diff other");
    // The unsaved x does not appear: here the file on disk is compared with the other one. The
    // empty first line on the left is the filler for "zero".
    expect_diff("\none\ntwo\n", "zero\none\ntwo\n");
}

TEST_F(Comparing, AFailureIsShownAndNeverCountsAsEqual)
{
    open("f.c", "text\n");
    // The length is given because the constructor would otherwise stop at the zero byte and make
    // the file empty.
    directory.write("binary", QByteArray("\0", 1));
    const std::pair<const char*, const char*> cases[] = {
        {"diff missing", "No such file"},
        {"diff binary", "Binary files"},
        {"git diff", "Not a git repository"},
        {"git diff --staged", "not a git repository"},
        {"hg diff -r 0 -r 1", "no repository found"},
        {"cvs diff", "No CVSROOT"},
        {"cvsdiff -r1 -r2 -r3", "Invalid CVS command"},
        {"hg diff -r", "Invalid HG command"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        // Clears earlier output so that a message can only come from this command. Hiding the
        // window then shows that the failure brings it back.
        enter("cls");
        window->message_window().hide();
        run(line);
        EXPECT_THAT(output(), HasSubstr(message));
        EXPECT_TRUE(window->message_window().isVisible());
    }
    // In particular, "No differences found !" must not have been shown.
    EXPECT_EQ(prompts.messages, QStringList());
    EXPECT_TRUE(diff_windows().isEmpty());
}

TEST_F(Comparing, GitTakesAwkwardNamesAndMessagesAsTheyAre)
{
    // In a shell this name would split at the blank and the semicolon and create a file x, and as
    // a pattern its star would also match the bystander.
    const QString name = "a b;$(touch x)*.c";
    const QString bystander = "a b;$(touch x)2.c";
    directory.write(name, "one\n-- note\ntwo\nthree\nfour\n");
    directory.write(bystander, "old\n");
    create_git_repository();
    // With colour forced on, git may put escape sequences into its output, and these must not
    // reach the comparison.
    shell("git add .; git commit -qm first; git config color.ui always");
    directory.write(bystander, "new\n");

    TvaEditorIO& text = open(name, "one\ntwo\nTHREE\nfour\nfive\n");
    choose(text, "GIT diff");
    // Removing "-- note" appears in a unified diff as "--- note", which looks like a file header
    // and still has to be read as a removed line.
    expect_diff("one\n\ntwo\nTHREE\nfour\nfive\n", "one\n-- note\ntwo\nthree\nfour\n\n");

    const QString message = "say \"hi\" to $HOME\nand `id` it's done";
    // Has to be set before the menu entry is chosen, because the dialog is answered while choose()
    // is still running.
    prompts.on_dialog = [&](QDialog& dialog) {
        test_support::child<QPlainTextEdit>(dialog).setPlainText(message);
        test_support::screenshot(dialog, "editor_commit");
        test_support::child<QPushButton>(dialog, "buttonOk").click();
    };
    choose(text, "GIT commit");
    EXPECT_EQ(shell("git log -1 --format=%B").trimmed(), message.toUtf8());
    // Only the chosen file was committed; the bystander still shows its change.
    EXPECT_EQ(shell("git diff --name-only").trimmed(), bystander.toUtf8());
    EXPECT_FALSE(QFile::exists("x"));
}

TEST_F(Comparing, GitShowsTheStagedTextNotTheWorkingFile)
{
    create_git_repository();
    // Committed, staged and working text all differ, so the result shows which two were compared.
    shell("mkdir d e; echo committed > d/f.c; git add .; git commit -qm first; echo staged > d/f.c; git add .");
    TvaEditorIO& text = open("d/f.c", "unstaged\nlines\n");
    // Moves to a directory that does not contain the file, so its path must not depend on the
    // current one.
    enter("cd e");
    choose(text, "GIT diff --staged");
    expect_diff("staged\n", "committed\n");
}

TEST_F(Comparing, CvsShowsRevisionsUnderTheirOwnTitles)
{
    // Revision 1.1 holds 1 to 3 and revision 1.2 holds 2 to 4, so the comparison needs a filler at
    // the top right and another at the bottom left.
    shell("cvs -d $PWD/root init; mkdir root/m; cvs -Q -d $PWD/root checkout m; cd m; seq 3 > f.c; cvs -Q add f.c;"
          "cvs -Q commit -m 1; seq 2 4 > f.c; cvs -Q commit -m 2");
    TvaEditorIO& text = open("m/f.c", "2\n3\nwork\n");
    enter("cd m");
    run("cvs diff -q -r 1.1 -r 1.2 f.c");
    ASSERT_EQ(diff_windows().size(), 1) << output();
    // Read before expect_diff(), which closes the window.
    EXPECT_THAT(diff_windows().first()->left_editor().buffer()->display_name().toStdString(),
                HasSubstr("f.c,v revision 1.1"));
    expect_diff("1\n2\n3\n\n", "\n2\n3\n4\n");

    choose(text, "CVS diff to BASE version");
    expect_diff("2\n3\nwork\n", "2\n3\n4\n");
    // Comparing with the repository's version must leave the working file untouched.
    EXPECT_EQ(directory.read("m/f.c"), "2\n3\nwork\n");
}

TEST_F(Comparing, MercurialShowsRevisions)
{
    shell("hg init; seq 3 > f.c; hg commit -qAu T -m 0; seq 2 4 > f.c; hg commit -u T -m 1");
    open("f.c", "2\n3\nwork\n");
    run("hg diff -r 0 -r 1 f.c");
    expect_diff("1\n2\n3\n\n", "\n2\n3\n4\n");
    // Without arguments the active text is compared with the latest committed revision.
    run("hgdiff");
    expect_diff("2\n3\nwork\n", "2\n3\n4\n");
    EXPECT_EQ(directory.read("f.c"), "2\n3\nwork\n");
}

} // namespace
