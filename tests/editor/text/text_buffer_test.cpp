#include "buffer_fixture.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::StartsWith;
using TextBuffer = BufferTest;

TEST_F(TextBuffer, TypingPadsOverwritesAndLosesTrailingSpacesOnLeaving)
{
    open("abc\nd\n");
    type("refused");
    // Column 6 lies beyond the one-letter line "d", so typing there first fills columns 2 to 5
    // with blanks.
    go({6, 3});
    type("e  ");
    EXPECT_EQ(text(), "abc\nd    e  \n");
    go({2, 2});
    buffer.insert_mode(InsertModeOp::overwrite);
    buffer.insert_at_cursor("XYZW", true);
    EXPECT_EQ(text(), "aXYZW\nd    e\n");
    buffer.undo();
    EXPECT_EQ(buffer.cursor_line_text(), "abc");
    EXPECT_EQ(buffer.cursor_column(), 6);
}

TEST_F(TextBuffer, SplitsAndJoinsLines)
{
    // Blanks around the split point are dropped and the new line takes over the indentation. A
    // split within the indentation instead puts an empty line above and leaves the text whole.
    const struct {
        const char* line;
        int column;
        const char* split;
    } cases[] = {
        {"    foo  bar\n", 10, "    foo\n    bar\n"},
        {"    foo  bar\n", 8, "    foo\n    bar\n"},
        {"  foo\n", 9, "  foo\n\n"},
        {"  foo\n", 2, "\n  foo\n"},
        {"\tcc a.c\n", 1, "\n\tcc a.c\n"},
    };
    for (const auto& c : cases) {
        open(c.line);
        go({c.column, 2});
        buffer.split_line();
        EXPECT_EQ(saved(), c.split);
    }

    open("a\n      b\n      c\n");
    go({1, 2});
    // True shrinks the next line's indentation to one blank and false keeps it. The third join has
    // no line to fetch and changes nothing.
    buffer.join_line(true);
    buffer.join_line(false);
    buffer.join_line(false);
    EXPECT_EQ(text(), "a b      c\n");
}

TEST_F(TextBuffer, MarksAndBlockFollowTheirText)
{
    open(numbered_lines(12));
    buffer.add_bookmark(5);
    buffer.add_bookmark(10);
    buffer.add_bookmark(99);
    buffer.set_block({BlockKind::column, 2, 10, 1, 1});
    go({1, 5});
    buffer.insert_lines(2);
    EXPECT_THAT(buffer.bookmarks().lines(), ElementsAre(5, 12));
    buffer.delete_lines(1);
    EXPECT_THAT(buffer.bookmarks().lines(), ElementsAre(11));
    buffer.next_bookmark();
    buffer.next_bookmark();
    EXPECT_EQ(buffer.cursor_line_text(), "10");
    type("abc");
    EXPECT_EQ(buffer.block_plain_text(), "0");
    buffer.delete_lines(99);
    EXPECT_EQ(buffer.cursor_line_text(), "9");
    EXPECT_FALSE(buffer.block().exists());
}

TEST_F(TextBuffer, WindowFollowsCentresAndComesBack)
{
    open(numbered_lines(99));
    go({70, 50});
    // The window moves just far enough: the cursor is in its row 50 - 41 + 1 = 10 and column 70 -
    // 21 + 1 = 50. Centring then makes 46 the top line, which puts the cursor in row 5.
    EXPECT_EQ(buffer.window_line(), 41);
    EXPECT_EQ(buffer.window_column(), 21);
    EXPECT_TRUE(buffer.centre_vertically());
    EXPECT_FALSE(buffer.centre_vertically());
    buffer.draw();
    EXPECT_EQ(display.cursor, (TextPosition{50, 5}));

    buffer.save_view();
    buffer.window_line(80, false);
    EXPECT_TRUE(buffer.restore_view());
    EXPECT_EQ(buffer.window_line(), 46);

    buffer.scroll_window(Direction::down, 500, true);
    EXPECT_EQ(buffer.cursor_line(), 100);
    EXPECT_EQ(buffer.window_line(), 96);
    buffer.scroll_window(Direction::up, 500, true);
    EXPECT_EQ(buffer.cursor_line(), 5);
}

TEST_F(TextBuffer, DrawsBannersStylesAndSigns)
{
    open("if\t\"s\"\x01 // c\nfind me\n");
    buffer.set_display_name("n");
    buffer.set_shaded_lines(true);
    buffer.add_bookmark(3);
    buffer.set_block({BlockKind::column, 1, 3, 6, 1});
    buffer.search(0, "nd");
    buffer.set_diff_colour(5, DiffColour::changed);
    buffer.draw();

    const auto& grid = display.grid;
    EXPECT_THAT(grid[0].text, StartsWith("========== Begin Of File [n] ========== "));
    // The tab in column 3 fills up to column 8, shown as a mark and five blanks, and the control
    // character 1 appears as A.
    EXPECT_THAT(grid[1].text, StartsWith("if\xbb     \"s\"A // c "));
    EXPECT_THAT(grid[1].styles, StartsWith("6651111177741aaaa1"));
    // The search hit in columns 3 and 4 shows over the block, which covers columns 1 to 6.
    EXPECT_THAT(grid[2].styles, StartsWith("22bb221"));
    EXPECT_THAT(grid[3].text, StartsWith("=========== End Of File [n] =========== "));
    EXPECT_EQ(grid[4].text, std::string(FakeGrid::width, ' '));
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(grid[row].number, row < 3 ? row : 0);
        EXPECT_EQ(grid[row].shaded, row == 0 || row == 2);
        EXPECT_EQ(grid[row].bookmark, row == 2);
        EXPECT_EQ(grid[row].colour, row == 2 ? DiffColour::changed : DiffColour::none);
    }
}

} // namespace
