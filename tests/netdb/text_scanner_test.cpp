/*
 * Tests the scanner that splits database text into numbers, words and strings and keeps count of
 * lines. Many inputs have lengths around sixteen bytes, where a scanner that works in blocks
 * changes from one path to another. To catch reads past the end, a text is placed directly before
 * a page that can't be accessed, and scanned there token by token.
 */
#include "netdb/text_scanner.h"

#include "base/ascii.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// A copy of a text that ends where readable memory ends, as a text in pages of its own may: a read past its end
/// faults.
class TextAtPageEnd {
public:
    // Maps two pages, locks the second and puts the text flush against it. With pages of 4096
    // bytes, a text of 9 bytes starts at offset 4087. Throws if the text is longer than a page.
    explicit TextAtPageEnd(std::string_view text) : page_size_(size_t(sysconf(_SC_PAGESIZE)))
    {
        pages_ = static_cast<char*>(
            mmap(nullptr, 2 * page_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // The order matters: the protection is changed only after the mapping is known to have
        // worked.
        if (pages_ == MAP_FAILED || text.size() > page_size_ || mprotect(pages_ + page_size_, page_size_, PROT_NONE))
            throw std::runtime_error("no guarded page");
        char* start = pages_ + page_size_ - text.size();
        std::memcpy(start, text.data(), text.size());
        text_ = {start, text.size()};
    }
    // The destructor unmaps the pages, so a copy would unmap them twice.
    TextAtPageEnd(const TextAtPageEnd&) = delete;
    TextAtPageEnd& operator=(const TextAtPageEnd&) = delete;
    ~TextAtPageEnd() { munmap(pages_, 2 * page_size_); }

    // Valid as long as this object lives. No terminating zero follows the text.
    std::string_view text() const { return text_; }

private:
    size_t page_size_;
    char* pages_;
    std::string_view text_;
};

TEST(TextScanner, ReadsNumbersOfEveryFormAndStopsWhereTheyEnd)
{
    // Around the lengths up to which short numbers are read digit by digit, and every way in which a number goes on
    const struct {
        // An integer is read from the same forms as a real and cut towards zero, so -2.75 gives
        // -2. Values above the signed range keep their 64 bits, which turns 18446744073709551615
        // into -1. The rest begins after any spaces that follow the number.
        const char* text;
        double real;
        int64_t integer;
        const char* rest;
    } cases[] = {
        {"0 ;", 0, 0, ";"},
        {"007;", 7, 7, ";"},
        {"+42 x", 42, 42, "x"},
        {"-42,", -42, -42, ","},
        {"999999999999999]", 999999999999999.0, 999999999999999, "]"},
        {"1234567890123456789|", 1234567890123456789.0, 1234567890123456789, "|"},
        {"9999999999999999999 ", 1e19, int64_t(9999999999999999999ULL), ""},
        {"18446744073709551615", 18446744073709551615.0, -1, ""},
        {"0x1F)", 31, 31, ")"},
        {"0XfF", 255, 255, ""},
        {"12e2 a", 1200, 1200, "a"},
        {"2.75|", 2.75, 2, "|"},
        {"-2.75|", -2.75, -2, "|"},
        {"5.", 5, 5, ""},
        {".5;", 0.5, 0, ";"},
        {"1E-002]", 0.01, 0, "]"},
        {"12abc", 12, 12, "abc"},
        {"3x", 3, 3, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextScanner reals(c.text);
        EXPECT_EQ(reals.expect_real(), c.real);
        EXPECT_STREQ(reals.position(), c.rest);
        TextScanner integers(c.text);
        EXPECT_EQ(integers.expect_integer(), c.integer);
        // Both scanners run over the same characters, so this compares addresses: the two ways of
        // reading must stop at the same place.
        EXPECT_EQ(integers.position(), reals.position());
    }

    TextScanner negative_zero("-0");
    // A comparison can't tell -0 from 0, hence the look at the sign bit.
    EXPECT_TRUE(std::signbit(negative_zero.expect_real()));
    // One more than 64 bits can hold is an error for integers, whereas a real that is too large is
    // held at the largest finite value.
    TextScanner too_large("18446744073709551616");
    EXPECT_THROW(too_large.expect_integer(), TextScanner::Error);
    TextScanner huge("1.7976931348623158e309");
    EXPECT_EQ(huge.expect_real(), std::numeric_limits<double>::max());
}

TEST(TextScanner, EndsAWordAtTheFirstOtherCharacterAtAnyPlace)
{
    // Every kind of word character at each place, and every other byte after words of up to three blocks of sixteen,
    // at the end of the text too
    std::string word_characters = "_09azAZ";
    // Bytes from 0x80 on belong to words, which keeps UTF-8 letters whole.
    for (int c = 0x80; c <= 0xff; ++c)
        word_characters += char(c);
    // The step of 7 shares no factor with the 135 characters, so no character repeats within a
    // word, and the length shifts the choice. Length 3 takes the characters at 3, 10 and 17.
    for (size_t length = 0; length <= 48; ++length) {
        std::string word;
        for (size_t place = 0; place < length; ++place)
            word += word_characters[(place * 7 + length) % word_characters.size()];
        EXPECT_EQ(TextScanner(word).peek_word(), word);
        // A scanner stands on its first token, so an empty word is only seen at the end.
        for (int c = 1; length > 0 && c < 0x80; ++c) {
            if (is_identifier_character(c))
                continue;
            SCOPED_TRACE(testing::Message() << length << " then " << c);
            // Word characters follow the break, so a search that misses it would return a longer
            // word.
            const std::string text = word + char(c) + std::string(20, 'w');
            ASSERT_EQ(TextScanner(text).peek_word(), word);
        }
    }
}

TEST(TextScanner, ReadsNothingPastTheEndOfItsText)
{
    // Each kind of token last in the text, in lengths around the blocks of sixteen bytes that are looked at together
    std::vector<std::string> texts = {"\"", "\"a\\\"", "/", "// open", "/* open", "-", "0x", "1.5e", "\xce\xa9"};
    for (size_t length = 1; length <= 40; ++length) {
        const std::string word(length, length % 2 ? 'w' : '\xe4');
        texts.insert(texts.end(), {word, "x " + word, "\"" + word, "\"" + word + "\"", "\"" + word + "\\\"",
                                   "\"" + word + "\n", "// " + word, std::string(length, '7'), word + "\n"});
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const TextAtPageEnd guarded(text);
        // Errors are welcome for such texts. The test fails by the memory fault that a read into
        // the locked page causes.
        try {
            TextScanner scanner(guarded.text());
            // Each branch has to use up a token or throw, or the loop would not end.
            while (!scanner.at_end()) {
                if (scanner.at('"'))
                    scanner.expect_string();
                else if (scanner.at_number())
                    scanner.expect_real();
                else
                    scanner.skip_token();
            }
        } catch (const TextScanner::Error&) {
        }
    }
}

TEST(TextScanner, CountsTheLinesOfEveryKindOfSpaceBetweenTokens)
{
    TextScanner scanner("a\n b\n  c\n\nd\r\ne\n // f\n g\n /* h\n */ i\n\t j\n\x1a");
    for (const auto& [word, line] :
         {std::pair{"a", 1}, {"b", 2}, {"c", 3}, {"d", 5}, {"e", 6}, {"g", 8}, {"i", 10}, {"j", 11}}) {
        ASSERT_TRUE(scanner.accept_word(word)) << word;
        EXPECT_EQ(scanner.line(), line) << word;
        EXPECT_EQ(scanner.at_line_start(), true) << word;
    }
    EXPECT_TRUE(scanner.at_end());
}

TEST(TextScanner, ReadsStringsOfAnyLengthWithLineEndsAndEscapedQuotes)
{
    // A backslash is dropped before a quote or another backslash and kept before other characters.
    // After a doubled one the quote closes the string. Line breaks inside a string stay in the
    // value and move the line count on.
    const struct {
        std::string text;
        std::string value;
        int line;
    } cases[] = {
        {R"("" x)", "", 1},
        {R"("fifteen letters" x)", "fifteen letters", 1},
        {R"("sixteen letters!" x)", "sixteen letters!", 1},
        {"\"" + std::string(40, 'a') + "\" x", std::string(40, 'a'), 1},
        {"\"" + std::string(20, 'a') + "\n" + std::string(20, 'b') + "\" x",
         std::string(20, 'a') + "\n" + std::string(20, 'b'), 2},
        {"\"a\n\nb\" x" + std::string(20, ' '), "a\n\nb", 3},
        {"\"" + std::string(20, 'a') + "\\\"q\" x", std::string(20, 'a') + "\"q", 1},
        {R"("a\\" x)", "a\\", 1},
        {R"("back\slash" x)", "back\\slash", 1},
        {"\"Ωmega\" x", "Ωmega", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Handed in for the value and kept alive until the comparison is done.
        std::string buffer;
        TextScanner scanner(c.text);
        EXPECT_EQ(scanner.expect_string(buffer), c.value);
        EXPECT_EQ(scanner.peek_word(), "x");
        EXPECT_EQ(scanner.line(), c.line);
    }
    // The quote at the end of the second text is escaped, so that string is as open as the other
    // two.
    for (const std::string& text : {std::string("\"open"), std::string("\"open\\\""), "\"" + std::string(40, 'a')}) {
        TextScanner scanner(text);
        EXPECT_THROW(scanner.expect_string(), TextScanner::Error) << text;
    }
}

} // namespace
