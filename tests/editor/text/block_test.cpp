/*
 * Checks the block operations of a text buffer, from selecting and moving to sorting, commenting
 * and sums, and the fitting of curves to lines of numbers. A typical test loads a small file, sets
 * a block and a cursor, runs an operation and compares the stored or the saved text. A tab is
 * stored with the blanks that fill it up to the next stop, while saving writes the tab alone.
 */
#include "buffer_fixture.h"
#include "support/environment.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using Blocks = BufferTest;

Block lines(int first, int height)
{
    return {BlockKind::line, 1, first, 1, height};
}

Block columns(TextPosition corner, int width, int height)
{
    return {BlockKind::column, corner.column, corner.line, width, height};
}

// For a stream the width field holds the end column, which is not part of the block: from {3, 5}
// to {6, 5} gives width 6 and height 1 and covers columns 3 to 5.
Block stream(TextPosition from, TextPosition to)
{
    return {BlockKind::stream, from.column, from.line, to.column, to.line - from.line + 1};
}

TEST_F(Blocks, SelectionReachesFromTheAnchorToTheCursor)
{
    open(numbered_lines(20));
    const struct {
        bool stream;
        TextPosition anchor, cursor;
        Block block;
    } cases[] = {
        {true, {3, 5}, {6, 5}, stream({3, 5}, {6, 5})},
        {true, {3, 5}, {6, 1}, stream({6, 2}, {3, 5})},
        {true, {3, 5}, {3, 5}, {}},
        {false, {1, 5}, {1, 8}, lines(5, 3)},
        {false, {6, 8}, {3, 5}, columns({3, 5}, 3, 4)},
        {false, {3, 5}, {3, 8}, {}},
    };
    for (const auto& c : cases) {
        go(c.anchor);
        buffer.begin_selection(c.stream, false);
        for (const TextPosition position : {TextPosition{9, 12}, c.cursor}) {
            go(position);
            buffer.extend_block();
        }
        EXPECT_EQ(buffer.block(), c.block);
    }
}

TEST_F(Blocks, MarkingAgainMovesTheNearerEnd)
{
    open(numbered_lines(20));
    const std::pair<int, Block> line_steps[] = {
        {10, lines(10, 1)}, {14, lines(10, 5)}, {6, lines(6, 9)},
        {10, lines(6, 5)},  {7, lines(7, 4)},   {10, lines(10, 1)},
    };
    for (const auto& [line, block] : line_steps) {
        go({1, line});
        buffer.mark_line_block();
        EXPECT_EQ(buffer.block(), block);
    }

    buffer.unmark_block();
    const std::pair<TextPosition, Block> column_steps[] = {
        {{4, 5}, columns({4, 5}, 1, 1)},
        {{4, 5}, columns({4, 5}, 1, 1)},
        {{5, 2}, columns({4, 2}, 2, 4)},
        {{5, 4}, columns({5, 2}, 1, 3)},
    };
    for (const auto& [position, block] : column_steps) {
        go(position);
        buffer.mark_column_block();
        EXPECT_EQ(buffer.block(), block);
    }
}

TEST_F(Blocks, EachOperationGivesItsTextAndIsOneUndoStep)
{
    auto& b = buffer;
    const auto copy = [&] { b.copy_block(); };
    const auto move = [&] { b.move_block(); };
    const auto remove = [&] { b.delete_block(); };
    const auto paste = [&] { b.paste_block(*b.extract_block()); };
    const auto paste_below = [&] { b.paste_block(*b.extract_block(), true); };
    const auto overwrite = [&] {
        b.insert_mode(InsertModeOp::overwrite);
        paste();
    };
    const auto comment = [&] {
        b.insert_mode(InsertModeOp::overwrite);
        b.insert_block_comment(false);
    };
    // Moving ab in abcd to column 4 gives cabd, because the target column is counted before the
    // removal. A shift by -3 stops at the smallest indentation, here 1, which keeps the lines
    // aligned to each other. Sorting by a column block reorders whole lines, and c, which has
    // nothing in that column, comes last in descending order. Case conversion raises byte f6 to d6
    // but leaves the UTF-8 sequence e4 b8 ad untouched.
    const struct {
        const char* before;
        Block block;
        TextPosition cursor;
        std::function<void()> operation;
        const char* after;
    } cases[] = {
        {"a\nb\nc\n", lines(2, 3), {1, 2}, copy, "a\na\nb\nc\nb\nc\n"},
        {"abc\nd\n", columns({1, 2}, 2, 2), {4, 3}, copy, "abc\nd  ab\n   d\n"},
        {"a\nb\nc\nd\n", lines(2, 2), {1, 4}, move, "c\na\nb\nd\n"},
        {"a\nb\nc\nd\n", lines(4, 2), {1, 1}, move, "c\nd\na\nb\n"},
        {"abcd\nefgh\n", columns({1, 2}, 2, 2), {4, 2}, move, "cabd\ngefh\n"},
        {"abcdef\nx\ny   z\n", stream({5, 2}, {2, 4}), {1, 2}, remove, "abcd   z\n"},
        {"abcd\ne\nfghi\n", columns({2, 2}, 2, 3), {1, 2}, remove, "ad\ne\nfi\n"},
        {"a\nb\n", lines(2, 2), {1, 3}, remove, ""},
        {"ab\ncd\n    xy\n", stream({2, 2}, {2, 3}), {5, 4}, paste, "ab\ncd\n    b\ncxy\n"},
        {"ab\nc\nxyz\n", columns({1, 2}, 2, 2), {2, 4}, paste, "ab\nc\nxabyz\n c\n"},
        {"a\nb\nc\n", lines(2, 1), {1, 4}, paste, "a\nb\na\nc\n"},
        {"a\nb\nc\n", lines(2, 1), {1, 4}, paste_below, "a\nb\nc\na\n"},
        {"a\nb\nlong\n", lines(2, 2), {1, 4}, overwrite, "a\nb\na\nb\n"},
        {"ab\nwxyz\n", columns({1, 2}, 2, 1), {2, 3}, overwrite, "ab\nwabz\n"},
        {"a1\nb3\nc\nd2\n", columns({2, 2}, 1, 4), {1, 2}, [&] { b.sort_lines(false); }, "b3\nd2\na1\nc\n"},
        {"\xe4\nb\nB\n", {}, {1, 2}, [&] { b.sort_lines(true); }, "B\nb\n\xe4\n"},
        {"ab\n\xf6\xdf\xe4\xb8\xad\ncdef\n",
         stream({2, 2}, {4, 4}),
         {1, 2},
         [&] { b.convert_case(true); },
         "aB\n\xd6\xdf\xe4\xb8\xad\nCDEf\n"},
        {"a\n bcd\n", lines(2, 2), {1, 2}, [&] { b.insert_block_comment(true); }, "//a\n// bcd\n"},
        {"a\n bcd\n", lines(2, 2), {1, 2}, comment, "/*a   */\n/* bcd*/\n"},
        {"abcd\n  efg\n", stream({2, 2}, {5, 3}), {1, 2}, comment, "a/*bcd */\n  /*ef*/g\n"},
        {"/* a\nbcdef\ng */\n", lines(2, 3), {1, 2}, [&] { b.remove_block_comment(); }, " a\nbcdef\ng\n"},
        {"a\n b\n", lines(2, 2), {1, 2}, [&] { b.shift_block(1); }, " a\n  b\n"},
        {" a\n  b\n", lines(2, 2), {1, 2}, [&] { b.shift_block(-3); }, "a\n b\n"},
        {"a\tb\n\tc\n", {}, {1, 2}, [&] { b.convert_tabs(true); }, "a       b\n        c\n"},
        {"a b      c\n", lines(2, 1), {1, 2}, [&] { b.convert_tabs_in_text(false); }, "a b\t c\n"},
        {"", {}, {1, 1}, [&] { b.insert_lines(1, "x"); }, "x\n"},
        {"ab\n", {}, {2, 2}, [&] { b.paste_block(BlockText::from_plain_text("\tx\r\n\t")); }, "a\tx\n\tb\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        open(c.before);
        const std::string loaded = text();
        buffer.set_block(c.block);
        go(c.cursor);
        c.operation();
        // A single undo must take back the whole operation, including the block and the modified
        // state.
        buffer.undo();
        EXPECT_EQ(text(), loaded);
        EXPECT_EQ(buffer.block(), c.block);
        EXPECT_FALSE(buffer.is_modified());
        buffer.redo();
        EXPECT_EQ(saved(), c.after);
    }
}

TEST_F(Blocks, RemovingCommentsTakesBackInsertingThem)
{
    const std::string code = "int a = 1;\n  int bc = 2;\nint d = 3;\n";
    for (const Block& block : {lines(2, 3), columns({3, 2}, 4, 3), stream({5, 2}, {6, 4}), stream({5, 2}, {6, 2})}) {
        for (const bool line_comments : {false, true}) {
            open(code);
            buffer.set_block(block);
            buffer.insert_block_comment(line_comments);
            EXPECT_NE(text(), code);
            buffer.remove_block_comment();
            EXPECT_EQ(text(), code);
        }
    }
}

TEST_F(Blocks, OperationsWithoutEffectLeaveTheTextUnmodified)
{
    open(" a\nb\nc\n");
    buffer.copy_block();
    EXPECT_EQ(display.last_message, TextMessage::no_block);
    buffer.set_block(lines(2, 2));
    go({1, 3});
    buffer.move_block();
    buffer.shift_block(-1);
    EXPECT_EQ(buffer.change_tab_width(101), -1);
    EXPECT_FALSE(buffer.is_modified());
}

TEST_F(Blocks, BookmarksStayWithMovedAndSortedLines)
{
    open(numbered_lines(14));
    for (const int line : {6, 10, 13})
        buffer.add_bookmark(line);
    buffer.set_block(lines(5, 3));
    go({1, 12});
    buffer.move_block();
    EXPECT_EQ(buffer.block(), lines(10, 3));
    EXPECT_THAT(buffer.bookmarks().lines(), ElementsAre(7, 13));
    buffer.unmark_block();
    buffer.sort_lines(true);
    EXPECT_THAT(buffer.bookmarks().lines(), ElementsAre(2, 5));
}

TEST_F(Blocks, TabsKeepTheirMeaningAcrossWidthsAndTheClipboard)
{
    open("\tab\tc\t\n");
    buffer.change_tab_width(4);
    EXPECT_EQ(text(), "\t   ab\t c\t  \n");
    buffer.set_block(stream({6, 2}, {10, 2}));
    EXPECT_EQ(buffer.block_plain_text(), "b\tc");
    EXPECT_EQ(saved(), "\tab\tc\t\n");
}

TEST_F(Blocks, SumIgnoresTheLocaleAndTheInsertMode)
{
    const test_support::CommaLocale german;
    open("1.234,5\n 0,5\nabc\n=\n");
    buffer.insert_mode(InsertModeOp::overwrite);
    buffer.set_block(columns({1, 2}, 7, 3));
    go({1, 5});
    // With true the comma is the decimal sign and the point groups digits: 1234.5 + 0.5 = 1235.
    // With false each number ends at its comma, so 1.234 + 0 is left. abc adds nothing.
    buffer.block_sum(true);
    EXPECT_EQ(buffer.cursor_line_text(), "1235.000000=");
    buffer.undo();
    buffer.block_sum(false);
    EXPECT_EQ(buffer.cursor_line_text(), "1.234000=");
}

TEST(CurveFitting, GivesAFormulaOnlyWhenThereIsOne)
{
    // An empty formula means that no result is expected. Lines without two numbers, such as "a 3"
    // and "7", are skipped. Three equal x values give no slope, a y of 0 has no logarithm, and two
    // distinct x values cannot fix the three terms of a parabola.
    const struct {
        CurveKind kind;
        std::vector<std::string> lines;
        const char* formula;
    } cases[] = {
        {CurveKind::linear, {"0 1", "a 3", " 1\t3", "7", "2 5"}, "f(x) = 1.000000 + 2.000000 * x"},
        {CurveKind::exponential, {"1 2", "2 4", "3 8"}, "f(x) = 1.000000 * e ^ (0.693147 * x)"},
        {CurveKind::reciprocal, {"1 5", "2 3", "4 2"}, "f(x) = 1.000000 + 4.000000 * 1/x"},
        {CurveKind::quadratic, {"0 1", "1 0", "2 1", "3 4"}, "f(x) = 1.000000 * x^2 + -2.000000 * x + 1.000000"},
        {CurveKind::quadratic,
         {"2000 0", "2001 1", "2003 9"},
         "f(x) = 1.000000 * x^2 + -4000.000000 * x + 4000000.000000"},
        {CurveKind::linear, {"0.1 1", "0.1 2", "0.1 3"}, ""},
        {CurveKind::exponential, {"1 2", "2 0"}, ""},
        {CurveKind::quadratic, {"1 1", "1 2", "2 3"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitted_curve_text(c.lines, c.kind).value_or(""), c.formula);
}

} // namespace
