#pragma once

#include "ecudesc/a2l/keyword_table.h"
#include "ecudesc/model/log_listener.h"

#include <QByteArray>

class PhReader;

/// Ends a parse. The error has been reported by then.
struct A2lSyntaxError {};

/// The token read last.
struct A2lTokenValue {
    bool is_number() const { return code == T_INTEGER || code == T_DOUBLE; }

    int code = T_EOF;
    int32_t integer = 0;   ///< the low 32 bits of a number's whole part, or the code of a punctuation character
    double number = 0;     ///< the full value of a number, also of an integer beyond 32 bits
    std::string_view text; ///< bytes of the file, not yet UTF-8; valid until the next token is read
};

/// Cuts the bytes of an A2L file into tokens, and reports to the reader's listener with the line it has reached.
class A2lTokenizer {
public:
    A2lTokenizer(const PhReader& reader, QByteArray bytes);
    A2lTokenizer(const A2lTokenizer&) = delete;
    A2lTokenizer& operator=(const A2lTokenizer&) = delete;

    /// Each reads a token and answers its code. In string mode a word counts as a string, and anything else but the
    /// end of the file is preceded by an empty one.
    int next_token();
    int next_in_string_mode();

    /// `next_token` will answer the same token again.
    void put_back() { put_back_ = true; }

    const A2lTokenValue& token() const { return token_; }
    const PhReader& reader() const { return reader_; }

    const A2lKeywordTable& table() const { return *table_; }
    void set_table(const A2lKeywordTable& table) { table_ = &table; }

    [[gnu::format(printf, 2, 3)]] void warning(const char* format, ...) const;
    [[gnu::format(printf, 2, 3)]] void error(const char* format, ...) const;

    /// Reports an error and throws `A2lSyntaxError`.
    [[noreturn, gnu::format(printf, 2, 3)]] void fail(const char* format, ...) const;

private:
    void skip_blanks_and_comments();
    void skip_block_comment();
    bool skip_one_of(std::string_view characters);
    bool skip_class(uint8_t character_class);

    /// Each starts at the token's first character and answers its code.
    int read_token();
    int read_word();
    int read_number();
    int read_hexadecimal(bool negative);
    int read_quoted();

    int finish_number(int code);
    std::string_view token_text() const { return {token_start_, position_}; }
    [[gnu::format(printf, 3, 0)]] void report(PhLogListener::Level level, const char* format, va_list arguments) const;

    const PhReader& reader_;
    QByteArray bytes_;
    const char* position_ = nullptr; ///< a NUL follows the last byte, so the next one can always be looked at
    const char* end_ = nullptr;
    const char* token_start_ = nullptr;
    int line_ = 1;
    const A2lKeywordTable* table_;
    A2lTokenValue token_;
    std::string string_; ///< a quoted string with its escapes undone
    bool put_back_ = false;
};
