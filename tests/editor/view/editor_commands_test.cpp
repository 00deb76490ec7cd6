/*
 * Tests the editing widget through keys and command strings, from key press to resulting text.
 * Most cases open a small file, press a sequence of named keys and compare what would be saved.
 * They cover both key maps, blocks, the clipboard, view-only texts and characters outside Latin-1.
 * The last tests look at the key maps and the command line on their own.
 */
#include "editor/view/command_line.h"
#include "editor/view/key_map.h"
#include "editor_fixture.h"
#include "support/environment.h"

#include <QClipboard>
#include <QSignalSpy>

namespace {

using EditorKeys = EditorTest;

TEST_F(EditorKeys, EditAndUndo)
{
    // The same keys can differ by map: Backspace at the start of a line joins it to the one above
    // under Windows and does nothing under Classic. In "  ab" the first Home goes to the a, and a
    // second one in a row goes on to column 1, hence "y  xab".
    const struct {
        const char *map, *before, *keys, *after;
    } cases[] = {
        {"Windows", "ab\ncd\n", "Down Backspace x", "abxcd\n"},
        {"Classic", "ab\ncd\n", "Down Backspace x", "ab\nxcd\n"},
        {"Windows", "  abcd\n", "End Left Left Enter x", "  ab\n  xcd\n"},
        {"Classic", "  abcd\n", "End Left Left Return x", "  abcd\n  x\n"},
        {"Windows", "ab\n", "Shift+Backspace Ctrl+F Ctrl+Y Esc x", "abx\n"},
        {"Windows", "abc\n", "Ins x y Backspace Ins", "x c\n"},
        {"Windows", "\n", "Tab Right Tab Right Shift+Backtab Shift+Backtab x", "        x\n"},
        {"Windows", "  ab\n", "Home x Home Home y", "y  xab\n"},
        {"Windows", "ab\n   cd\n", "Alt+J F11 Right Ctrl+Del", "ab cd\na\n"},
        {"Windows", "ab\ncd\n", "Shift+Down Ctrl+X Down Ctrl+V", "ab\ncd\n"},
        {"Windows", "f(a(b)c)\n", "Right Ctrl+W x", "f(a(b)cx)\n"},
        {"Windows", "a\nb\nc\n", "Down F5 Down F6 F8", "a\nc\n"},
        {"Windows", "ab\ncd\nef\n", "Right Alt+V Right Down Alt+V Shift+F6", "aB\ncD\nef\n"},
        {"Classic", "ab\ncd\nef\n", "Alt+Down Right Backspace Ctrl+Shift+* x", "xb\nd\nf\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        settings_group("global").write_string("keymap", c.map);
        open(c.before);
        press(c.keys);
        EXPECT_EQ(text(), c.after);
        // Relies on Ctrl+Z meaning undo in both maps; otherwise this loop would not end.
        while (editor->buffer()->can_undo())
            press("Ctrl+Z");
        EXPECT_EQ(text(), c.before);
    }
}

TEST_F(EditorKeys, BlockEditsUndoAndRedoAsWholeSteps)
{
    open("cab\nbcd\nade\n");
    editor->set_persistent_selection(true);
    std::vector<std::string> steps{text()};
    // Marks two columns over three lines and pastes them behind the text, which puts "ca", "bc"
    // and "ad" at the ends of the lines.
    press("Alt+B Down Down Right Alt+B Ctrl+C Up Up End Right Ctrl+V");
    steps.push_back(text());
    press("Alt+U Alt+L Down Down Alt+M");
    steps.push_back(text());
    press("Alt+U");
    editor->sort_lines(true);
    steps.push_back(text());
    editor->jump_to_line(1);
    // Ctrl+Down spreads the typing position over three lines, so one x lands in each and a single
    // undo takes all three back.
    press("Home Ctrl+Down Ctrl+Down x");
    steps.push_back(text());
    EXPECT_THAT(steps, testing::ElementsAre("cab\nbcd\nade\n", "cab ca\nbcd bc\nade ad\n", "bcd bc\nade ad\ncab ca\n",
                                            "ade ad\nbcd bc\ncab ca\n", "xade ad\nxbcd bc\nxcab ca\n"));

    // One key press per operation: a block edit that left several steps would miss the expected
    // text.
    for (int step = 3; step >= 0; --step) {
        press("Ctrl+Z");
        EXPECT_EQ(text(), steps[step]);
    }
    EXPECT_FALSE(editor->is_modified());
    for (int step = 1; step <= 4; ++step) {
        press("Alt+Z");
        EXPECT_EQ(text(), steps[step]);
    }
    // A key bound to nothing counts as typing, which leaves nothing to redo.
    press("Ctrl+Z Ctrl+Y Alt+Z");
    EXPECT_EQ(text(), steps[3]);
}

TEST_F(EditorKeys, TypingReplacesAStreamBlock)
{
    open("one\ntwo\n");
    editor->set_stream_selection(true);
    // The first selection runs from the n of "one" to the w of "two", so x leaves "oxo"; the
    // second covers the last o, which y replaces.
    press("Right Shift+Down Shift+Right x Shift+Right y");
    EXPECT_EQ(text(), "oxy\n");
}

TEST_F(EditorKeys, TabsCrossTheClipboardAndForeignTextWins)
{
    open("a\tb\n");
    press("Alt+L Ctrl+C");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\tb");
    // Newer text from elsewhere must win over the block copied above. Its two-character line end
    // becomes one, and the \a inserted later becomes a blank.
    QGuiApplication::clipboard()->setText(QString::fromLatin1("\t\xe4\r\n"));
    press("Ctrl+V");
    editor->insert_text("\a\t");
    EXPECT_EQ(text().substr(0, 5), "\t\xe4\n \t");
}

TEST_F(EditorKeys, ACharacterOutsideLatin1NeverStandsForAQuestionMark)
{
    open("a ? b\n");
    // Converting the euro sign to Latin-1 would give a question mark, which this text contains, so
    // the search has to fail before it gets that far.
    EXPECT_FALSE(editor->search_text("€", false, false, false, false, false));
    EXPECT_FALSE(editor->replace_text("€", "EUR", false, false, false, false));
    EXPECT_FALSE(editor->replace_text("a", "€", false, false, false, false));
    EXPECT_TRUE(editor->replace_text("b", "ä", false, false, false, false));
    EXPECT_EQ(text(), "a ? \xe4\n");
}

TEST_F(EditorKeys, AViewOnlyTextTakesNoEditAndIsNotSaved)
{
    open("b\na\n");
    editor->set_view_only(true);
    // Appending by program still works on a view-only text, but the line stays out of the file
    // because F2 does not save.
    editor->append_line("c\td");
    editor->jump_to_line(1);
    press("Alt+L Ctrl+X Ctrl+V x F8 F11 Ctrl+Del Ctrl+H Return Ctrl+Z F2");
    editor->sort_lines(true);
    editor->insert_text("x");
    EXPECT_FALSE(editor->replace_text("a", "x", false, false, false, false));
    EXPECT_EQ(text(), "b\na\nc\td\n");
    EXPECT_EQ(folder.read("text.c"), "b\na\n");
}

TEST_F(EditorKeys, CommandStrings)
{
    open("1.234,5\n0,5\n\n");
    const test_support::CommaLocale german;
    editor->set_persistent_selection(true);
    // A line break may stand before the parenthesis, unknown names are passed over, and the
    // unclosed delete-line( does not run. The German sum reads 1.234,5 as 1234.5, adds 0.5 and
    // writes 1235 with a decimal point, whatever the locale.
    EXPECT_TRUE(editor->execute_command(" block-mark-line\n(ignored) unknown() cursor-down()block-mark-line()"
                                        "\tcursor-down() block-sum-de() delete-line("));
    EXPECT_EQ(text(), "1.234,5\n0,5\n1235.000000\n");

    QSignalSpy next(editor.get(), &TvaEditorIO::goto_next_text);
    EXPECT_FALSE(editor->execute_command("text-next() block-fill()"));
    EXPECT_EQ(next.count(), 1);
}

TEST(KeyMap, HiddenBindingsStillGiveMenuKeys)
{
    // The menu shows F10 through the shortcut- entry, while pressing F10 gives the command without
    // that prefix.
    EXPECT_EQ(key_map_by_name("Classic")->key_for_command("shortcut-text-next()"), QKeySequence("F10"));
    EXPECT_EQ(key_map_by_name("Classic")->command_for_key(Qt::Key_F10, {}), "text-next()");
    EXPECT_TRUE(key_map_by_name("Windows")->key_for_command("shortcut-text-next()").isEmpty());
}

TEST(CommandLine, WalksItsHistory)
{
    TvaCommandLine line;
    QSignalSpy entered(&line, &TvaCommandLine::command_valid);
    for (const char* command : {"one", "", "two"}) {
        line.setText(command);
        QTest::keyClick(&line, Qt::Key_Return);
    }
    // The empty line is not reported and takes no place in the history; walking past either end
    // stays on the last entry reached.
    EXPECT_EQ(entered.count(), 2);
    QStringList shown;
    for (const auto key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}) {
        QTest::keyClick(&line, key);
        shown.append(line.text());
    }
    EXPECT_EQ(shown.join(' '), "two one one two two");
}

} // namespace
