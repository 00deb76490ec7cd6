#pragma once

#include "script/compiler/token.h"

#include <deque>
#include <optional>
#include <string>

class ScriptCompiler;
class ScriptInput;

namespace script {

/// Turns the bytes of a source into tokens: drops blanks and comments, follows `#include` and counts lines.
class Lexer {
public:
    /// `line` is the counter that messages quote; the lexer keeps it up to date.
    Lexer(ScriptCompiler& host, ScriptInput& input, int& line) : host_(host), input_(input), line_(line) {}

    /// The next token. After a lexical error, which is reported to the host, the answer is always T_ERROR.
    int next_token(ScriptParseValue& value);
    void unget_token(const ScriptParseValue& value, int token) { pushed_back_ = {token, value}; }

    /// The line on which the last token began.
    int token_line() const { return token_line_; }

    /// Closes the included files that a failed compile left open.
    void leave_includes();

private:
    struct Token {
        int code;
        ScriptParseValue value;
    };

    int read_token(ScriptParseValue& value);
    int skip_to_token();
    int skip_blanks();
    void skip_block_comment();
    std::string read_rest_of_line();
    void read_directive();
    void include(const std::string& file_name);

    int read_word(int first, ScriptParseValue& value);
    int read_dots(ScriptParseValue& value);
    int read_number(int first, ScriptParseValue& value);
    int read_hex_digits(const std::string& prefix, ScriptParseValue& value);
    void read_exponent(std::string& text);
    int read_string(ScriptParseValue& value);
    int read_char_constant(ScriptParseValue& value);
    char read_escape(char quote);
    int read_operator(int first);

    int peek();
    bool accept(int expected);
    void append_while(std::string& text, bool (*wanted)(int));
    std::string_view keep(std::string text);

    ScriptCompiler& host_;
    ScriptInput& input_;
    int& line_;
    int token_line_ = 1;
    bool failed_ = false;
    std::optional<Token> pushed_back_;
    std::deque<std::string> texts_; // what token values point to
};

} // namespace script
