/*
 * Tests the widget as a window: closing, focus, wheel, mouse, painting and the dialogs connected
 * to it. Events are sent directly or caused by focus changes and button clicks, and questions to
 * the user are answered from a prepared list. Results are read from the buffer, the prompts,
 * emitted signals or the painted image.
 */
#include "editor/view/search_dialogs.h"
#include "editor_fixture.h"
#include "support/environment.h"

#include <QSignalSpy>

namespace {

using EditorWidget = EditorTest;
using test_support::child;

TEST_F(EditorWidget, ClosesOnlyWhenNothingIsLostUnasked)
{
    open("text\n");
    press("x");
    // Used up one per attempt: the first cancels, the second agrees to a save that fails, and the
    // third agrees to one that succeeds.
    prompts.answers = {Answer::cancel, Answer::yes, Answer::yes};
    EXPECT_FALSE(editor->close());
    {
        // The six bytes of "xtext\n" do not fit into two, so the save fails and the window has to
        // stay open with its changes.
        const test_support::FileSizeLimit limit(2);
        EXPECT_FALSE(editor->close());
    }
    EXPECT_TRUE(prompts.messages.last().startsWith("An error occured during saving file"));
    EXPECT_TRUE(editor->is_modified());
    EXPECT_TRUE(editor->close());
    EXPECT_EQ(folder.read("text.c"), "xtext\n");
}

TEST_F(EditorWidget, AsksOnceAboutAFileThatChanged)
{
    open("old\n");
    folder.write("text.c", "altered\n");
    prompts.answers = {Answer::yes};
    // Regaining the focus triggers the look at the file. The second round finds the reloaded text
    // up to date and must not ask again.
    for (int i = 0; i < 2; ++i) {
        editor->clearFocus();
        editor->setFocus();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(text(), "altered\n");
}

TEST_F(EditorWidget, TheWheelLeavesTheCursorAndAKeyReturnsToIt)
{
    settings_group("global").write_int("wheel_mouse_line_count", 3);
    open(QByteArray("line\n").repeated(200));
    for (int i = 0; i < 4; ++i) {
        // A wheel notch counts 120, so four events of -30 add up to one notch, which is worth the
        // three lines set above. Dropping the fractions would lose that movement.
        QWheelEvent quarter_notch({}, {}, {}, {0, -30}, {}, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(editor.get(), &quarter_notch);
    }
    EXPECT_EQ(editor->buffer()->window_line(), 1 + editor->rows() / 2 + 3);
    EXPECT_EQ(editor->cursor_line(), 2);
    press("Right");
    EXPECT_EQ(editor->buffer()->window_line(), 1);
}

TEST_F(EditorWidget, TheMouseMarksAndReportsLines)
{
    open(QByteArray("0123456789").repeated(8).append('\n').repeated(40));
    // Returns the cursor after the event, so the expected block follows from the cell positions
    // and not from the font size.
    const auto send = [&](QEvent::Type type, QPoint point) {
        QMouseEvent event(type, point, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(editor.get(), &event);
        return editor->buffer()->cursor();
    };
    const TextPosition from = send(QEvent::MouseButtonPress, {100, 100});
    const TextPosition to = send(QEvent::MouseMove, {200, 200});
    send(QEvent::MouseButtonRelease, {200, 200});
    // The column under the pointer at the end is not part of the block, but its line is, hence the
    // + 1 for the lines alone.
    EXPECT_EQ(editor->buffer()->block(),
              (Block{BlockKind::column, from.column, from.line, to.column - from.column, to.line - from.line + 1}));

    QSignalSpy clicks(editor.get(), &TvaEditorIO::double_click_on_cursor_line);
    // One pixel from the top is the banner, which must not report a click. The second click
    // reports the line without counting the banner.
    send(QEvent::MouseButtonDblClick, {100, 1});
    send(QEvent::MouseButtonDblClick, {100, 100});
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0], from.line - 1);
}

TEST_F(EditorWidget, PaintsStringsAndCommentsInTheirColours)
{
    open("#include <stdio.h>\n\n/* Greets the world, at some length, so that the columns can be compared. */\n"
         "static int main(void)\n{\n\tif (ready('x'))\n\t\treturn printf(\"Hello, world\\n\"); // done\x01\n}\n");
    // Counts matching pixels over the whole widget, as glyph shapes depend on the font. The colour
    // tests accept a range because glyph edges are blended with the background.
    const auto count = [&](auto is_colour) {
        const QImage image = editor->grab().toImage();
        int pixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                pixels += is_colour(image.pixelColor(x, y));
        return pixels;
    };
    const auto blue = [](QColor c) { return c.blue() > 240 && c.red() < 90 && c.green() < 90; };
    const auto dark_red = [](QColor c) { return c.red() > 120 && c.red() < 170 && c.green() < 50 && c.blue() < 50; };
    EXPECT_GT(count(blue), 20);
    EXPECT_GT(count(dark_red), 20);
    editor->set_file_type("Plain text");
    // Without a language nothing may keep the string or comment colour.
    EXPECT_EQ(count(blue), 0);

    editor->set_file_type(syntax_by_extension("c")->name);
    editor->set_display_line_numbers(true);
    editor->set_display_tabs(true);
    editor->set_display_crosshair(true);
    editor->set_display_shaded_lines(true);
    press("F5 Down Down Down Right Shift+Right Shift+Right Shift+Down");
    test_support::screenshot(*editor, "editor");
}

TEST_F(EditorWidget, TheReplaceDialogDrivesTheText)
{
    open("Foo foo food foo\n");
    TvaSearchReplaceDialog dialog;
    QObject::connect(&dialog, &TvaSearchReplaceDialog::search, editor.get(), &TvaEditorIO::search_text);
    QObject::connect(&dialog, &TvaSearchReplaceDialog::replace, editor.get(), &TvaEditorIO::replace_text);
    dialog.set_search_text("foo");
    dialog.set_replace_text("a foo");
    // The second replace must skip both the foo just inserted and "food", and take the last word.
    // Going up twice then finds columns 18 and 7.
    for (const char* name : {"match_case", "whole_word", "replace", "replace", "up", "up"})
        child<QAbstractButton>(dialog, name).click();
    EXPECT_EQ(text(), "Foo a foo food a foo\n");
    EXPECT_EQ(editor->cursor_column(), 7);

    child<QAbstractButton>(dialog, "regular_expression").click();
    // Whole words cannot be combined with a regular expression, so that choice is disabled.
    EXPECT_FALSE(child<QAbstractButton>(dialog, "whole_word").isEnabled());
    test_support::screenshot(dialog, "replace");
    TvaSearchDialog search_dialog;
    test_support::screenshot(search_dialog, "search");
}

} // namespace
