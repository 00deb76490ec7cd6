#include "script/compiler/lexer.h"

#include "base/ascii.h"
#include "base/number_text.h"
#include "script/compiler/compile_error.h"
#include "script/compiler/compiler.h"
#include "script/compiler/input.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>

namespace script {

namespace {

constexpr int end_of_input = ScriptInput::end_of_input;
constexpr size_t longest_string = 510;
constexpr int deepest_include = 8;

int keyword_lookup(std::string_view word)
{
    static const std::unordered_map<std::string_view, int> keywords{
        {"double", T_DOUBLE},   {"float", T_DOUBLE},      {"int", T_INT},
        {"word", T_INT},        {"dword", T_INT},         {"long", T_INT},
        {"char", T_CHAR},       {"byte", T_BYTE},         {"string", T_STRING},
        {"void", T_VOID},       {"typedef", T_TYPEDEF},   {"struct", T_STRUCT},
        {"enum", T_ENUM},       {"message", T_MESSAGE},   {"const", T_CONST},
        {"for", T_FOR},         {"while", T_WHILE},       {"do", T_DO},
        {"if", T_IF},           {"else", T_ELSE},         {"return", T_RETURN},
        {"break", T_BREAK},     {"switch", T_SWITCH},     {"case", T_CASE},
        {"default", T_DEFAULT}, {"continue", T_CONTINUE}, {"variables", T_VARIABLES},
        {"on", T_ON},           {"init", T_INIT},         {"signal", T_SIGNAL},
        {"start", T_START},     {"startup", T_STARTUP},   {"stop", T_STOP},
        {"input", T_INPUT},     {"output", T_OUTPUT},     {"extern", T_EXTERN},
        {"envvar", T_ENVVAR},   {"thread", T_THREAD},     {"__pragma_internal", T_PRAGMA_INTERNAL},
        {"sizeof", T_SIZEOF},   {"elCount", T_ELCOUNT},
    };
    const auto found = keywords.find(word);
    return found == keywords.end() ? T_IDENT : found->second;
}

struct TwoCharacterOperator {
    char first;
    char second;
    ScriptToken token;
};

constexpr TwoCharacterOperator two_character_operators[] = {
    {'&', '&', T_LOGICAL_AND}, {'|', '|', T_LOGICAL_OR}, {'+', '+', T_INC},        {'-', '-', T_DEC},
    {'<', '<', T_LSHIFT},      {'>', '>', T_RSHIFT},     {'>', '=', T_GE},         {'<', '=', T_LE},
    {'!', '=', T_NE},          {'=', '=', T_EQ},         {'+', '=', T_ADD_ASSIGN}, {'*', '=', T_MUL_ASSIGN},
    {'-', '=', T_SUB_ASSIGN},  {'/', '=', T_DIV_ASSIGN}, {'%', '=', T_MOD_ASSIGN}, {'&', '=', T_AND_ASSIGN},
    {'|', '=', T_OR_ASSIGN},   {'^', '=', T_XOR_ASSIGN},
};

/// Control characters and everything outside ASCII count as blanks.
bool is_blank(int c)
{
    return c != end_of_input && (c <= ' ' || c >= 0x80);
}

bool is_hex_digit(int c)
{
    return hex_digit_value(c) >= 0;
}

bool continues_line(int c)
{
    return c != '\n' && c != end_of_input;
}

/// The low 32 bits of a number of any length.
int32_t integer_value(std::string_view digits, int base)
{
    return static_cast<int32_t>(leading_digits(digits, base).low_bits);
}

double real_value(std::string_view text)
{
    double value = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc::result_out_of_range)
        return value;
    const bool too_small = text.find('-') != std::string_view::npos;
    return too_small ? 0.0 : std::numeric_limits<double>::infinity();
}

std::string_view without_leading_space(std::string_view text)
{
    return text.substr(std::min(text.find_first_not_of(" \t\r\v\f"), text.size()));
}

/// The file that the text behind a '#' includes, if it has the form `include "name"`.
std::optional<std::string> included_file(std::string_view directive)
{
    constexpr std::string_view keyword = "include";
    directive = without_leading_space(directive);
    if (!directive.starts_with(keyword))
        return std::nullopt;
    directive = without_leading_space(directive.substr(keyword.size()));
    if (!directive.starts_with('"') || directive.rfind('"') == 0)
        return std::nullopt;
    return std::string(directive.substr(1, directive.rfind('"') - 1));
}

} // namespace

int Lexer::next_token(ScriptParseValue& value)
{
    if (pushed_back_) {
        const Token token = *pushed_back_;
        pushed_back_.reset();
        value = token.value;
        return token.code;
    }
    value = {};
    if (failed_)
        return T_ERROR;
    try {
        return read_token(value);
    } catch (const CompileError& error) {
        failed_ = true;
        line_ = token_line_; // an unclosed comment or string is reported where it begins
        host_.report_error(error.text);
        return T_ERROR;
    }
}

void Lexer::leave_includes()
{
    int including_line = 0;
    while (input_.pop_include(including_line) == 0) {
    }
}

int Lexer::read_token(ScriptParseValue& value)
{
    const int first = skip_to_token();
    if (first == end_of_input)
        return T_END;
    if (is_identifier_start(first))
        return read_word(first, value);
    if (is_digit(first))
        return read_number(first, value);
    switch (first) {
    case '.': return read_dots(value);
    case '"': return read_string(value);
    case '\'': return read_char_constant(value);
    default: return read_operator(first);
    }
}

/// Passes blanks, comments, directives and the ends of included files, and answers the token's first character.
int Lexer::skip_to_token()
{
    for (;;) {
        const int c = skip_blanks();
        token_line_ = line_;
        if (c == '#')
            read_directive();
        else if (c == '/' && accept('*'))
            skip_block_comment();
        else if (c == '/' && accept('/'))
            read_rest_of_line();
        else if (c != end_of_input || input_.pop_include(line_) != 0)
            return c;
    }
}

int Lexer::skip_blanks()
{
    int c = input_.get_char();
    for (; is_blank(c); c = input_.get_char()) {
        if (c == '\n')
            ++line_;
    }
    return c;
}

void Lexer::skip_block_comment()
{
    for (int c = input_.get_char(); c != '*' || !accept('/'); c = input_.get_char()) {
        if (c == end_of_input)
            fail("Error: Unexpected eof in comment");
        if (c == '\n')
            ++line_;
    }
}

std::string Lexer::read_rest_of_line()
{
    std::string text;
    append_while(text, continues_line);
    if (accept('\n'))
        ++line_;
    return text;
}

void Lexer::read_directive()
{
    if (const auto file_name = included_file(read_rest_of_line()))
        include(*file_name);
}

void Lexer::include(const std::string& file_name)
{
    if (input_.push_include(line_) != 0) {
        fail("Can not include file '", file_name, "' - no more than ", std::to_string(deepest_include),
             " files can be recursively included.");
    }
    std::string path = file_name;
    std::ranges::replace(path, '\\', '/');
    input_.set_file_name(path);
    if (input_.open() < 0) {
        input_.pop_include(line_);
        fail("Can not open include file '", file_name, "'");
    }
    line_ = 1;
}

int Lexer::read_word(int first, ScriptParseValue& value)
{
    std::string word(1, static_cast<char>(first));
    append_while(word, is_identifier_character);
    const int token = keyword_lookup(word);
    if (token == T_IDENT)
        value.text = keep(std::move(word));
    return token;
}

int Lexer::read_dots(ScriptParseValue& value)
{
    if (is_digit(peek()))
        return read_number('.', value);
    if (accept('.')) {
        if (accept('.'))
            return T_VARARG;
        input_.unget_char('.');
    }
    return '.';
}

int Lexer::read_number(int first, ScriptParseValue& value)
{
    std::string text(1, static_cast<char>(first));
    append_while(text, is_digit);
    if (const int letter = peek(); letter == 'x' || letter == 'X') {
        input_.get_char();
        if (is_hex_digit(peek()))
            return read_hex_digits(text, value);
        input_.unget_char(letter); // not hexadecimal: the letter starts the next token, as in the identifier 100x
    }
    if (first != '.' && accept('.')) {
        text += '.';
        append_while(text, is_digit);
    }
    if (accept('e') || accept('E'))
        read_exponent(text);

    if (std::ranges::all_of(text, is_digit)) {
        value.number = integer_value(text, 10);
        return T_INT_CONST;
    }
    value.real = real_value(text);
    return T_DOUBLE_CONST;
}

int Lexer::read_hex_digits(const std::string& prefix, ScriptParseValue& value)
{
    std::string digits;
    append_while(digits, is_hex_digit);
    if (prefix != "0")
        fail("Malformed number '", prefix, "x", digits, "'");
    value.number = integer_value(digits, 16);
    return T_INT_CONST;
}

void Lexer::read_exponent(std::string& text)
{
    text += 'e';
    if (accept('-'))
        text += '-';
    else
        accept('+');
    if (!is_digit(peek()))
        fail("Malformed number '", text, "'");
    append_while(text, is_digit);
}

int Lexer::read_string(ScriptParseValue& value)
{
    std::string text;
    for (;;) {
        int c = input_.get_char();
        if (c == end_of_input)
            fail("Unterminated string constant.");
        if (c == '"') {
            c = skip_blanks();
            if (c == '"')
                continue; // adjacent constants are one
            input_.unget_char(c);
            break;
        }
        if (c == '\r' && accept('\n'))
            c = '\n';
        if (c == '\n') {
            ++line_;
            host_.warning("Line break in string constant.");
        }
        text += c == '\\' ? read_escape('"') : static_cast<char>(c);
    }
    if (text.size() > longest_string) {
        host_.report_error("String constant too long.");
        text.resize(longest_string + 1);
    }
    value.text = keep(std::move(text));
    return T_STRING_CONST;
}

int Lexer::read_char_constant(ScriptParseValue& value)
{
    std::string text;
    // Two quotes in a row stand for one.
    for (int c = input_.get_char(); c != '\'' || accept('\''); c = input_.get_char()) {
        if (!continues_line(c))
            fail("Unterminated character constant.");
        text += c == '\\' ? read_escape('\'') : static_cast<char>(c);
    }
    value.number = text.empty() ? 0 : static_cast<signed char>(text.front());
    value.text = keep(std::move(text));
    return T_CHAR_CONST;
}

/// What a backslash and the character behind it stand for. Before any other character it is just a backslash.
char Lexer::read_escape(char quote)
{
    const int c = input_.get_char();
    switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case '\\': return '\\';
    default: break;
    }
    if (c == quote)
        return quote;
    input_.unget_char(c);
    return '\\';
}

int Lexer::read_operator(int first)
{
    for (const auto& candidate : two_character_operators) {
        if (candidate.first != first || !accept(candidate.second))
            continue;
        if (candidate.token == T_LSHIFT && accept('='))
            return T_LSHIFT_ASSIGN;
        if (candidate.token == T_RSHIFT && accept('='))
            return T_RSHIFT_ASSIGN;
        return candidate.token;
    }
    return first;
}

int Lexer::peek()
{
    const int c = input_.get_char();
    input_.unget_char(c);
    return c;
}

bool Lexer::accept(int expected)
{
    const int c = input_.get_char();
    if (c != expected)
        input_.unget_char(c);
    return c == expected;
}

void Lexer::append_while(std::string& text, bool (*wanted)(int))
{
    int c = input_.get_char();
    for (; wanted(c); c = input_.get_char())
        text += static_cast<char>(c);
    input_.unget_char(c);
}

std::string_view Lexer::keep(std::string text)
{
    return texts_.emplace_back(std::move(text));
}

} // namespace script
