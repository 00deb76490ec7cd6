/*
 * Tests the undo history, mostly by running random operations against rules that must hold after
 * each of them. A seeded editor alternates cursor and block moves with edits. The fixture then
 * compares the buffer's incremental screen and token data with freshly computed ones. Undoing
 * everything must give back the loaded text, and redoing must pass through the same texts in
 * order. Shorter tests cover read-only texts, groups, and what ends redo and undo.
 */
#include "buffer_fixture.h"

#include <random>

namespace {

// Gives the operations something to work on: a continued directive, a comment over two lines,
// trailing blanks and tabs, multi-byte characters and columns of numbers.
const std::string sample = "#define TWICE(x) \\\n\t((x) * 2)\n/* a comment\n   on two lines */\nint main()  \n{\n"
                           "\tputs(\"Gr\xc3\xb6\xc3\x9f\"); // why\n\n1.5 2\t\t\n3 4.5\n7 1\n}\n";

/// Runs any of the buffer's operations with any arguments.
class RandomEditor {
public:
    RandomEditor(TvaTextBuffer& buffer, unsigned seed) : b_(buffer), random_(seed) {}

    void move()
    {
        const std::function<void()> moves[] = {
            [&] { b_.cursor_line(1 + below(b_.line_count() + 1)); },
            [&] { b_.cursor_column(1 + below(25)); },
            [&] { b_.cursor_column(1); },
            [&] { b_.move_cursor(Direction(below(4)), 1); },
            [&] { b_.scroll_window(Direction(below(4)), below(5), true); },
            [&] { b_.mark_line_block(); },
            [&] { b_.mark_column_block(); },
            [&] { b_.begin_selection(below(3) > 0, false); },
            [&] { b_.end_selection(); },
            [&] { b_.select_word(); },
            [&] { b_.toggle_bookmark(); },
            [&] { b_.insert_mode(InsertModeOp::toggle); },
            [&] { b_.search(below(0x80), word()); },
            [&] { b_.search_cursor_text(); },
            [&] { clipboard_ = b_.extract_block().value_or(clipboard_); },
        };
        moves[below(std::size(moves))]();
        // Runs after each move so that a selection in progress follows the cursor.
        b_.extend_block();
    }

    void edit()
    {
        // Arguments reach past the useful range on purpose, such as zero lines, a tab width of 0
        // or a shift from -2 to 1. Undo and redo are among the edits, so histories also get cut
        // off halfway.
        const std::function<void()> edits[] = {
            [&] { b_.insert_at_cursor(word(), coin()); },
            [&] { b_.delete_at_cursor(below(12)); },
            [&] { b_.insert_lines(below(3), word()); },
            [&] { b_.delete_lines(below(3)); },
            [&] { b_.split_line(); },
            [&] { b_.join_line(coin()); },
            [&] { b_.paste_block(clipboard_, coin()); },
            [&] { b_.paste_block(BlockText::from_plain_text(word() + "\n\t" + word())); },
            [&] { b_.copy_block(); },
            [&] { b_.move_block(); },
            [&] { b_.delete_block(); },
            [&] { b_.shift_block(below(4) - 2); },
            [&] { b_.convert_case(coin()); },
            [&] { b_.insert_block_comment(coin()); },
            [&] { b_.remove_block_comment(); },
            [&] { b_.sort_lines(coin()); },
            [&] { b_.convert_tabs(coin()); },
            [&] { b_.convert_tabs_in_text(coin()); },
            [&] { b_.change_tab_width(below(13)); },
            [&] { b_.block_sum(coin()); },
            [&] { b_.fit_curve(CurveKind(below(4))); },
            [&] { b_.replace(below(0x80), word(), word()); },
            [&] { b_.undo(); },
            [&] { b_.redo(); },
        };
        edits[below(std::size(edits))]();
    }

    // Gives 0 to limit - 1; the limit must not be 0, as it is a divisor.
    int below(std::size_t limit) { return int(random_() % limit); }

private:
    bool coin() { return below(2) == 0; }
    std::string word()
    {
        const char* const words[] = {"", " ", "x", "a  ", "/*", "*/", "\"", "int ", "\\", "#", "\t", "2 3", "^"};
        return words[below(std::size(words))];
    }

    TvaTextBuffer& b_;
    std::mt19937 random_;
    BlockText clipboard_;
};

class Undo : public BufferTest {
protected:
    // Checks the rules that hold between any two operations. A failed assertion leaves just this
    // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void expect_consistent()
    {
        // The first drawing may skip what the buffer believes unchanged, and the second has to
        // redraw everything. A difference means that an edit forgot to mark something for drawing.
        buffer.draw();
        const auto shown = display.grid;
        buffer.invalidate_screen();
        buffer.draw();
        ASSERT_TRUE(shown == display.grid) << "the screen was out of date";
        ASSERT_GE(buffer.cursor_line(), 1);
        ASSERT_LE(buffer.cursor_line(), buffer.line_count());
        ASSERT_LE(buffer.bookmarks().last(), buffer.line_count());
        ASSERT_EQ(buffer.line_text(1), "");
        if (buffer.block().exists()) {
            ASSERT_GE(buffer.block().first_line, 2);
            ASSERT_LE(buffer.block().last_line(), buffer.line_count());
        }
        // Tokenizes from the first text line with a fresh state; a stale comment state kept by the
        // buffer would show up as different tokens.
        SyntaxState state;
        for (int line = 2; line <= buffer.line_count(); ++line)
            ASSERT_EQ(buffer.line_tokens(line), buffer.language()->tokenize(buffer.line_text(line), state));
    }
};

TEST_F(Undo, AnyEditsUndoToTheLoadedTextAndRedoToTheEditedOne)
{
    for (unsigned seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        open(sample);
        // The seed before may have left another tab width. Reloading afterwards empties the
        // history, so that setting the width is not a step to undo.
        buffer.change_tab_width(8);
        buffer.reload();
        const std::string loaded = text();
        RandomEditor editor(buffer, seed);
        for (int i = 0; i < 60; ++i) {
            for (int moves = editor.below(5); moves > 0; --moves)
                editor.move();
            ASSERT_NO_FATAL_FAILURE(expect_consistent());
            editor.edit();
            ASSERT_NO_FATAL_FAILURE(expect_consistent());
        }

        std::vector<std::string> history;
        // Stores each text before undoing it, newest first, so the back of the list is the result
        // of the oldest step and the first one to be redone.
        for (; buffer.can_undo(); buffer.undo()) {
            ASSERT_TRUE(buffer.is_modified());
            history.push_back(text());
        }
        ASSERT_EQ(text(), loaded);
        ASSERT_EQ(buffer.tab_width(), 8);
        ASSERT_FALSE(buffer.is_modified());
        for (; !history.empty(); history.pop_back()) {
            // Moving the cursor or the block between redo steps must not end redo.
            editor.move();
            ASSERT_TRUE(buffer.redo());
            ASSERT_EQ(text(), history.back());
            ASSERT_NO_FATAL_FAILURE(expect_consistent());
        }
    }
}

TEST_F(Undo, NothingChangesAReadOnlyText)
{
    open(sample);
    go({1, 2});
    type("x");
    const std::string before = text();
    // The edits include undo, which must be refused too: the typed x has to remain as a step that
    // can be undone once the lock is lifted.
    buffer.set_read_only(true);
    RandomEditor editor(buffer, 1);
    for (int i = 0; i < 2000; ++i) {
        editor.move();
        editor.edit();
    }
    EXPECT_EQ(text(), before);
    EXPECT_TRUE(buffer.is_modified());

    buffer.set_read_only(false);
    EXPECT_TRUE(buffer.undo());
    EXPECT_FALSE(buffer.is_modified());
}

TEST_F(Undo, AGroupIsOneStepThatReturnsToItsCursorAndBlock)
{
    open("a\nb\nc\n");
    const Block block{BlockKind::line, 1, 3, 1, 1};
    buffer.set_block(block);
    go({2, 2});
    {
        const UndoGroup group(buffer);
        type("xy");
        buffer.delete_block();
        go({1, 3});
        type("z");
    }
    EXPECT_TRUE(buffer.undo());
    EXPECT_EQ(text(), "a\nb\nc\n");
    EXPECT_EQ(buffer.cursor(), (TextPosition{2, 2}));
    EXPECT_EQ(buffer.block(), block);
    EXPECT_FALSE(buffer.undo());
    EXPECT_TRUE(buffer.redo());
    EXPECT_EQ(text(), "axy\nzc\n");
}

TEST_F(Undo, EditingEndsRedoAndSavingEndsUndo)
{
    open("\n");
    go({1, 2});
    type("ab");
    buffer.undo();
    // Undo took back just the b, as each typed character is a step, so the c follows the a.
    type("c");
    EXPECT_FALSE(buffer.redo());
    EXPECT_EQ(saved(), "ac\n");
    EXPECT_FALSE(buffer.undo());

    buffer.disable_undo();
    type("d");
    EXPECT_FALSE(buffer.undo());
}

} // namespace
