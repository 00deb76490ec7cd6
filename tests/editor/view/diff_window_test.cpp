/*
 * Tests the window that shows two versions of a text side by side, fed either with a prepared
 * difference set or by a running command. The right text is derived from the left file and the
 * differences. Commands run in the background, so their results are awaited.
 */
#include "editor/text/diff_set.h"
#include "editor/view/diff_window.h"
#include "editor_fixture.h"

#include <QScrollBar>
#include <QStatusBar>

namespace {

using test_support::wait_until;

// Members are built in the order written: the file needs the folder and the content, and the
// window goes first on destruction.
class DiffWindow : public testing::Test {
protected:
    test_support::FakeEditorPrompts prompts;
    test_support::TempDir folder;
    const QByteArray content = "int a;\n// gone\nint b;\nint c;\n" + QByteArray("int rest;\n").repeated(200);
    const QString file = folder.write("a.c", content);
    TvaDiff window;
};

TEST_F(DiffWindow, ShowsADerivedTextThatScrollsAlongAndCannotBeSaved)
{
    TvaDiffSet set;
    for (const char* line : {"2d1", "< // gone", "4c3", "< int c;", "---", "> long c;", "5a5", "> \tadded();"})
        set.parse_line(line);
    set.finish();
    set.set_left_file(file);
    set.set_right_title("a.c (revision 1)");
    window.show();
    ASSERT_EQ(window.set_diffset(&set), 0);
    test_support::screenshot(window, "diff");

    TvaEditorIO& right = window.right_editor();
    EXPECT_EQ(window.windowTitle(), "TvaDiff, " + file);
    right.execute_command("diffmark-next() diffmark-next()");
    EXPECT_EQ(right.cursor_line_text(), "long c;");
    QTest::keyClick(&right, Qt::Key_F2);
    EXPECT_EQ(folder.read("a.c"), content);
    right.vertical_scroll_bar().setValue(50);
    EXPECT_EQ(window.left_editor().buffer()->window_line(), 50);
}

TEST_F(DiffWindow, RunsACommandAndShowsItsFailure)
{
    window.diff_exec({"diff", file, folder.filePath("missing")}, file);
    EXPECT_TRUE(wait_until([&] { return window.statusBar()->currentMessage().contains("missing"); }));

    window.diff_exec({"diff", "-e", file, folder.write("b.c", "top\n" + content)}, file);
    ASSERT_TRUE(wait_until([&] { return window.left_editor().diff_anchors().first() == 2; }));
    EXPECT_EQ(window.right_editor().cursor_line_text(), "top");

    // The command itself turns \n into line ends. The block lacks the line with a single dot that
    // ends it in an ed script.
    window.diff_exec({"printf", "3a\\nadded\\n"}, file);
    EXPECT_TRUE(wait_until([&] { return window.statusBar()->currentMessage().contains("breaks off"); }))
        << "an ed script whose text block never ends";
}

} // namespace
