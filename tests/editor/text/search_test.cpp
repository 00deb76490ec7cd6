#include "buffer_fixture.h"

namespace {

using Search = BufferTest;

TEST_F(Search, FindsTheNextMatchUnderEachFlag)
{
    open("foo x1foo foo_ (foo)\n\xe4rger FOO\nxxx foo\n");
    constexpr TextPosition nowhere{0, 0};
    const Block stream{BlockKind::stream, 9, 2, 4, 3};
    // For whole words a digit is a border and an underscore is not: x1foo matches at 7, foo_ at 11
    // does not. A match must fit into a column block completely, so columns 5 to 8 miss foo at 7
    // to 9, and one more column finds it. A malformed pattern such as ( counts as not found.
    const struct {
        const char* text;
        unsigned flags;
        TextPosition from, found;
        Block block;
    } cases[] = {
        {"foo", 0, {9, 1}, {1, 2}},
        {"foo", 0, {1, 2}, {7, 2}},
        {"foo", SEARCH_AT_CURSOR, {1, 2}, {1, 2}},
        {"foo", SEARCH_WHOLE_WORDS, {1, 2}, {7, 2}},
        {"foo", SEARCH_WHOLE_WORDS, {7, 2}, {17, 2}},
        {"foo", SEARCH_BACKWARDS, {5, 4}, {17, 2}},
        {"foo", SEARCH_BACKWARDS, {1, 2}, nowhere},
        {"foo", 0, {5, 4}, nowhere},
        {"\xc4RGER", SEARCH_IGNORE_CASE, {1, 2}, {1, 3}},
        {"Begin", 0, {1, 1}, nowhere},
        {"foo", SEARCH_IN_BLOCK, {1, 1}, nowhere},
        {"foo", SEARCH_IN_BLOCK, {1, 1}, nowhere, {BlockKind::column, 5, 2, 4, 1}},
        {"foo", SEARCH_IN_BLOCK, {1, 4}, {7, 2}, {BlockKind::column, 5, 2, 5, 1}},
        {"foo", SEARCH_IN_BLOCK, {1, 1}, {11, 2}, stream},
        {"foo", SEARCH_IN_BLOCK, {18, 2}, nowhere, stream},
        {"foo", SEARCH_IN_BLOCK | SEARCH_BACKWARDS | SEARCH_IGNORE_CASE, {1, 1}, {7, 3}, stream},
        {"\\d\\w+", SEARCH_REGEX, {1, 2}, {6, 2}},
        {"o+$", SEARCH_REGEX | SEARCH_IGNORE_CASE, {30, 2}, {8, 3}},
        {"x+", SEARCH_REGEX | SEARCH_BACKWARDS, {7, 4}, {3, 4}},
        {"(", SEARCH_REGEX, {1, 2}, nowhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        buffer.set_block(c.block);
        go(c.from);
        const bool expected = c.found != nowhere;
        EXPECT_EQ(buffer.search(c.flags, c.text), expected);
        EXPECT_EQ(buffer.cursor(), expected ? c.found : c.from);
        EXPECT_EQ(display.last_message, expected ? TextMessage::found : TextMessage::not_found);
    }
}

TEST_F(Search, AgainKeepsTheFlagsAcrossTextsButNotTheDirection)
{
    TvaTextBuffer other;
    other.search(SEARCH_IGNORE_CASE | SEARCH_BACKWARDS, "a");
    // An empty text fails and does not replace the remembered one, which is shared between
    // buffers.
    EXPECT_FALSE(other.search(0, ""));
    open("A A A\n");
    go({3, 2});
    EXPECT_TRUE(buffer.search(SEARCH_AGAIN));
    EXPECT_EQ(buffer.cursor_column(), 5);
    EXPECT_TRUE(buffer.search(SEARCH_AGAIN | SEARCH_BACKWARDS));
    EXPECT_EQ(buffer.cursor_column(), 3);
}

TEST_F(Search, ReplacingAdvancesAndStaysInsideTheSelection)
{
    const auto replace_all = [&](unsigned flags, const char* text, const char* replacement) {
        // The bound ends the loop even if a replacement were searched again, as ab contains the a
        // it replaces.
        for (int i = 0; i < 20 && buffer.replace(flags, text, replacement); ++i) {
        }
    };
    open("aa xxx\n");
    buffer.insert_mode(InsertModeOp::overwrite);
    replace_all(0, "a", "ab");
    replace_all(SEARCH_REGEX, "x+", "y");
    EXPECT_EQ(text(), "abab y\n");

    open("long long\nlong long long\n");
    buffer.set_block({BlockKind::stream, 6, 2, 10, 2});
    replace_all(SEARCH_IN_BLOCK, "long", "i");
    EXPECT_EQ(text(), "long i\ni i long\n");
}

TEST_F(Search, CursorTextMatchesBracketsOrFindsTheWord)
{
    // From the outer bracket at {2, 2} the nested pair is skipped; [ has no partner, so the cursor
    // stays; name_2 passes over Name_2 because case counts.
    open("f(a(b)\n\nc) 1 name_2 [\nName_2 name_2\n");
    const std::pair<TextPosition, TextPosition> cases[] = {
        {{2, 2}, {2, 4}}, {{2, 4}, {2, 2}}, {{13, 4}, {13, 4}}, {{6, 4}, {8, 5}}};
    for (const auto& [from, to] : cases) {
        go(from);
        EXPECT_EQ(buffer.search_cursor_text(), from != to);
        EXPECT_EQ(buffer.cursor(), to);
    }
}

} // namespace
