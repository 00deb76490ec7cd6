#include "netdb/text_encoding.h"

#include <QTextCodec>

#include <gtest/gtest.h>

#include <random>

namespace {

/// What the text codec makes of the bytes, for comparison
bool decodes_cleanly(std::string_view bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.data(), int(bytes.size()), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

TEST(Utf8, IsToldAsTheTextCodecDecodesIt)
{
    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"plain text, longer than eight bytes", true},
        {"K\xc3\xbchler 80 \xe2\x82\xac and \xf0\x9f\x9a\x97", true},
        {"\xef\xbb\xbf"
         "after a mark",
         true},
        {"\xc0\xaf", false},         // overlong
        {"\xe0\x80\xaf", false},     // overlong
        {"\xed\xa0\x80", false},     // a surrogate
        {"\xf4\x90\x80\x80", false}, // above U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"Windows \xe4 text", false},
        {"cut off \xe2\x82", false},
        {"\x80 alone", false},
        {"\xef\xbf\xbf \xef\xb7\x90", true}, // noncharacters are characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(is_utf8(c.bytes), c.valid);
        EXPECT_EQ(decodes_cleanly(c.bytes), c.valid);
    }

    // Pieces of characters in random order, so that every kind of break is met at every place of the blocks of one word
    // and of 64 bytes that are checked at once
    constexpr std::string_view pieces[] = {"a",        "abcdefgh", "\xc3", "\xbc", "\xe2\x82", "\xac",
                                           "\xf0\x9f", "\x9a\x97", "\xed", "\xa0", "\xf4",     "\x90",
                                           "\xe0",     "\xc1",     "\xff", "\x80"};
    std::mt19937 random(27);
    for (int round = 0; round < 50'000; ++round) {
        std::string bytes;
        for (std::size_t count = random() % 80; count > 0; --count)
            bytes += pieces[random() % std::size(pieces)];
        ASSERT_EQ(is_utf8(bytes), decodes_cleanly(bytes)) << testing::PrintToString(bytes);
    }

    // Long valid texts with at most one fault, at any place of a block
    constexpr std::string_view characters[] = {"a", "abcdefgh", "\xc3\xbc", "\xe2\x82\xac", "\xf0\x9f\x9a\x97"};
    constexpr std::string_view faults[] = {"\x80", "\xff", "\xc3", "\xed\xa0\x80", "\xe0\x80\xaf"};
    for (int round = 0; round < 20'000; ++round) {
        std::string bytes;
        while (bytes.size() < random() % 300)
            bytes += characters[random() % std::size(characters)];
        if (round % 2 == 0)
            bytes.insert(random() % (bytes.size() + 1), faults[random() % std::size(faults)]);
        ASSERT_EQ(is_utf8(bytes), decodes_cleanly(bytes)) << testing::PrintToString(bytes);
    }
}

TEST(DatabaseText, DropsTheMarkAndEndsLinesWithLineFeedsAndReadsWindowsText)
{
    EXPECT_EQ(decode_database_text("\xef\xbb\xbf"
                                   "BU_: A\r\nBU_: B\r\n"),
              "BU_: A\nBU_: B\n");
    EXPECT_EQ(decode_database_text("CM_ \"K\xfchler \x80\";\r\n"), "CM_ \"K\xc3\xbchler \xe2\x82\xac\";\n");
    // Old Macintosh line ends, alone and mixed with the others, in UTF-8 and in Windows text
    EXPECT_EQ(decode_database_text("BU_: A\rBU_: B\r\nBU_: C\nBU_: D\r\r"), "BU_: A\nBU_: B\nBU_: C\nBU_: D\n\n");
    EXPECT_EQ(decode_database_text("CM_ \"\xfc\";\rBU_: A\r"), "CM_ \"\xc3\xbc\";\nBU_: A\n");
}

} // namespace
