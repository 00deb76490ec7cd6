#pragma once

#include <QCoreApplication>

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
    bool at_number() const;
    /// Where the next token begins.
    const char* position() const { return rest_.data(); }
    /// The line of the token read last.
    int line() const { return token_line_; }
    /// The run of letters, digits and underscores that comes next; empty when there is none.
    std::string_view peek_word() const;

    bool accept(char mark)
    {
        if (!at(mark))
            return false;
        take(1);
        return true;
    }
    bool accept_word(std::string_view word);
    void expect(char mark);
    void expect_word(std::string_view word);
    std::string expect_name();
    /// As `expect_name`, without a copy: the view lasts as long as the text.
    std::string_view expect_name_view();
    /// Backslashes are special only before a quote: there a pair is one backslash, and an odd one escapes the quote.
    std::string expect_string();
    /// As `expect_string`, without a copy where the string has no escaped quote: the view is then into the text, else
    /// into `buffer`.
    std::string_view expect_string(std::string& buffer);
    /// Decimal, or hexadecimal after "0x". A number too large for a double becomes the largest double.
    double expect_real();
    /// Values up to 2^64 - 1 keep their bit pattern. A fraction is cut off.
    int64_t expect_integer();
    uint32_t expect_unsigned(uint32_t maximum = UINT32_MAX);
    void skip_token();
    /// Passes over the word that `peek_word` has just returned.
    void skip_word(std::string_view word) { take(word.size()); }

    /// Fails with "<what> expected", naming what stands there instead.
    [[noreturn]] void fail_expecting(const QString& what) const;
    /// Fails on the line of the token read last.
    [[noreturn]] void fail(const QString& text) const { throw Error{token_line_, text}; }

private:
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
        skip_space_and_comments();
    }
    static bool may_begin_space(char c) { return is_blank(c) || c == '/'; }
    void skip_space_and_comments();

    std::string_view rest_;
    int line_ = 1;
    int token_line_ = 0;
};
