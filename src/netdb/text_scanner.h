#pragma once

#include "base/ascii.h"

#include <QCoreApplication>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

/// Reads the words, numbers, strings and marks of a DBC or LDF text as the parser asks for them.
/// It always stands on the next token: white space and comments in the style of C++ are passed over.
/// Each `expect` throws an `Error` when something else stands there.
class TextScanner {
    Q_DECLARE_TR_FUNCTIONS(TextScanner)

public:
    static constexpr char end_of_file_mark = '\x1a';

    struct Error {
        int line;
        QString text;
    };

    explicit TextScanner(std::string_view text);

    /// A blank, a line end, or the end mark that old editors leave at the end of a file
    static constexpr bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == end_of_file_mark; }

    bool at_end() const { return rest_.empty(); }
    /// True when the next token is the first of its line, or the text is at its end.
    bool at_line_start() const { return line_ != token_line_ || at_end(); }
    bool at(char mark) const { return rest_.starts_with(mark); }
    bool at_number() const
    {
        std::size_t place = rest_.starts_with('-') || rest_.starts_with('+') ? 1 : 0;
        if (place < rest_.size() && rest_[place] == '.')
            ++place;
        return place < rest_.size() && is_digit(rest_[place]);
    }
    /// Where the next token begins.
    const char* position() const { return rest_.data(); }
    /// The line of the token read last.
    int line() const { return token_line_; }
    /// The next `count` characters, or the rest of the text where it is shorter.
    std::string_view peek(size_t count) const { return rest_.substr(0, count); }
    /// True when no word character follows the next `count` characters.
    bool word_ends_after(size_t count) const { return count >= rest_.size() || !is_word_character(rest_[count]); }
    /// The run of letters, digits and underscores that comes next; empty when there is none.
    std::string_view peek_word() const { return rest_.substr(0, word_length()); }

    bool accept(char mark)
    {
        if (!at(mark))
            return false;
        take(1);
        return true;
    }
    bool accept_word(std::string_view word)
    {
        if (!rest_.starts_with(word) || (rest_.size() > word.size() && is_word_character(rest_[word.size()])))
            return false;
        take(word.size());
        return true;
    }
    void expect(char mark)
    {
        if (!accept(mark))
            fail_expecting_mark(mark);
    }
    void expect_word(std::string_view word);
    std::string expect_name();
    /// As `expect_name`, without a copy: the view lasts as long as the text.
    std::string_view expect_name_view()
    {
        const std::string_view word = peek_word();
        if (word.empty())
            fail_expecting_name();
        take(word.size());
        return word;
    }
    /// Backslashes are special only before a quote: there a pair is one backslash, and an odd one escapes the quote.
    std::string expect_string();
    /// As `expect_string`, without a copy where the string has no escaped quote: the view is then into the text, else
    /// into `buffer`.
    std::string_view expect_string(std::string& buffer);
    /// Decimal, or hexadecimal after "0x". A number too large for a double becomes the largest double.
    double expect_real()
    {
        uint64_t value = 0;
        if (const size_t length = plain_decimal(value, max_exact_real_digits); length != 0) {
            take(length);
            return double(value);
        }
        return expect_any_real();
    }
    /// Values up to 2^64 - 1 keep their bit pattern. A fraction is cut off.
    int64_t expect_integer()
    {
        uint64_t value = 0;
        if (const size_t length = plain_decimal(value, max_integer_digits); length != 0) {
            take(length);
            return int64_t(value);
        }
        return expect_any_integer();
    }
    uint32_t expect_unsigned(uint32_t maximum = UINT32_MAX)
    {
        uint64_t value = 0;
        if (const size_t length = plain_decimal(value, max_integer_digits); length != 0 && value <= maximum) {
            take(length);
            return uint32_t(value);
        }
        return expect_any_unsigned(maximum);
    }
    void skip_token();
    /// Passes over the word that `peek_word` has just returned.
    void skip_word(std::string_view word) { take(word.size()); }

    /// Fails with "<what> expected", naming what stands there instead.
    [[noreturn]] void fail_expecting(const QString& what) const;
    /// Fails on the line of the token read last.
    [[noreturn]] void fail(const QString& text) const { throw Error{token_line_, text}; }

private:
    enum CharacterKind : uint8_t { other_character = 0, word_character = 1, blank_character = 2 };

    /// Every byte of a text passes through one of these tests, so they look the answer up.
    static constexpr std::array<uint8_t, 256> character_kinds = [] {
        std::array<uint8_t, 256> kinds{};
        for (int c = 0; c < 256; ++c) {
            if (is_identifier_character(c) || c >= 0x80)
                kinds[size_t(c)] = word_character;
            else if (c == ' ' || (c >= '\t' && c <= '\r') || c == end_of_file_mark)
                kinds[size_t(c)] = blank_character;
        }
        return kinds;
    }();
    static bool is_word_character(char c) { return character_kinds[uint8_t(c)] == word_character; }
    static bool is_space(char c) { return character_kinds[uint8_t(c)] == blank_character; }

    /// So many decimal digits fit into 64 bits, and any value of so many fits exactly into a double.
    static constexpr size_t max_integer_digits = 19;
    static constexpr size_t max_exact_real_digits = 15;

    /// Most numbers are a few decimal digits without a sign. The length of such a number and its value, or 0 where
    /// there is none, where it has more digits than `max_digits`, or where it goes on as a fraction, an exponent or
    /// after "0x".
    size_t plain_decimal(uint64_t& value, size_t max_digits) const
    {
        size_t length = 0;
        for (; length < rest_.size() && is_digit(rest_[length]); ++length) {
            if (length == max_digits)
                return 0;
            value = value * 10 + uint64_t(rest_[length] - '0');
        }
        if (length < rest_.size()) {
            const char next = rest_[length];
            if (next == '.' || next == 'e' || next == 'E' || next == 'x' || next == 'X')
                return 0;
        }
        return length;
    }
    /// The numbers of every other form, and the errors
    double expect_any_real();
    int64_t expect_any_integer();
    uint32_t expect_any_unsigned(uint32_t maximum);

    [[noreturn]] void fail_expecting_mark(char mark) const;
    [[noreturn]] void fail_expecting_name() const;

    // The steps after every token are inline, so that the parsers need no call for them.

    /// Takes a token that holds no line end: only a string runs over one, and that is taken by `take_lines`.
    void take(size_t count)
    {
        rest_.remove_prefix(count);
        token_line_ = line_;
        skip_space();
    }
    void take_lines(size_t count);
    void advance(size_t count);
    void skip_space()
    {
        // Most tokens are followed by the next token itself, or by one blank and then the next token.
        if (rest_.starts_with(' '))
            rest_.remove_prefix(1);
        if (!at_end() && !may_begin_space(rest_.front()))
            return;
        // Or by a line end, an indent of one blank at most, and the first token of the next line
        if (rest_.starts_with('\n')) {
            ++line_;
            rest_.remove_prefix(1);
            if (rest_.starts_with(' '))
                rest_.remove_prefix(1);
            if (!at_end() && !may_begin_space(rest_.front()))
                return;
        }
        skip_space_and_comments();
    }
    static bool may_begin_space(char c) { return is_blank(c) || c == '/'; }
    void skip_space_and_comments();

    /// The length of the word that comes next. Names are mostly a few dozen characters long, so they are measured
    /// sixteen at a time where the text holds that many.
    size_t word_length() const
    {
        size_t length = 0;
#ifdef __SSE2__
        for (; rest_.size() - length >= block_size; length += block_size) {
            if (const unsigned others = ~word_characters_in_block(rest_.data() + length) & 0xffffU; others != 0)
                return length + size_t(std::countr_zero(others));
        }
#endif
        while (length < rest_.size() && is_word_character(rest_[length]))
            ++length;
        return length;
    }
#ifdef __SSE2__
    static constexpr size_t block_size = 16;

    /// Bit n is set where byte n from `data` is a word character: a letter, a digit, an underscore or any byte of a
    /// character beyond ASCII.
    static unsigned word_characters_in_block(const char* data)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        const auto within = [](__m128i values, char first, char last) {
            return _mm_and_si128(_mm_cmpgt_epi8(values, _mm_set1_epi8(char(first - 1))),
                                 _mm_cmplt_epi8(values, _mm_set1_epi8(char(last + 1))));
        };
        // Bytes from 0x80 on are negative here, and so within no range of ASCII letters or digits.
        const __m128i beyond_ascii = _mm_cmplt_epi8(bytes, _mm_setzero_si128());
        const __m128i letter = within(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z');
        const __m128i digit = within(bytes, '0', '9');
        const __m128i underscore = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_'));
        return unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(beyond_ascii, letter), _mm_or_si128(digit, underscore))));
    }
#endif

    std::string_view rest_;
    int line_ = 1;
    int token_line_ = 0;
};
