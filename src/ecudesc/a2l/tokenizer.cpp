/*
 * Cuts a byte buffer into tokens, copying text only for quoted strings, whose escapes have to be
 * undone. `next_token` skips blanks and comments, marks the start and lets `read_token` choose a
 * reader by the first character; that reader moves the position past the token, and the text is
 * what lies between the two. A word gets its code from the keyword table set at that moment, so a
 * table has to be changed before the word is read. Messages go through `report`, and `fail` also
 * throws to end the parse.
 */
#include "ecudesc/a2l/tokenizer.h"

#include "base/number_text.h"
#include "base/numeric.h"
#include "ecudesc/a2l/keywords.h"
#include "ecudesc/model/reader.h"
#include "ecudesc/model/text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::size_t longest_message = 500;

enum CharacterClass : uint8_t {
    digit = 1,
    name_start = 2, ///< makes an identifier of the number it follows
    word_start = 4, ///< of a keyword or an identifier
    word_part = 8,
    number_tail = 16, ///< the rest of an identifier that starts like a number
    bare_start = 32,  ///< of a string without quotes
    bare_part = 64,
};

// Built at compile time, with one byte of flags for each character code. A character may be in
// several classes: "-" continues a word, the tail of a number and a bare string, and it also
// starts a bare string, but it starts no word. NUL is in none of them, which stops a class scan at
// the end of the bytes.
constexpr auto character_classes = [] {
    std::array<uint8_t, 256> classes{};
    const auto add = [&](std::string_view characters, int flags) {
        for (const unsigned char c : characters)
            classes[c] |= uint8_t(flags);
    };
    constexpr int any_part = word_part | number_tail | bare_part;
    add("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_", name_start | word_start | bare_start | any_part);
    add("0123456789", digit | bare_start | any_part);
    add("\xe4\xf6\xfc\xc4\xd6\xdc\xdf", any_part); // the German letters of Latin-1
    add(".-[]|", any_part);
    add("/*", word_start | word_part);
    add("()+", word_part);
    add("%-", bare_start | bare_part);
    add("*", bare_part);
    return classes;
}();

bool is_in(uint8_t character_class, char c)
{
    return character_classes[uint8_t(c)] & character_class;
}

/// Drops a byte-order mark, every byte 0xFF and the CR of each CR LF.
void normalise(QByteArray& bytes)
{
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3);
    // Most files have nothing to drop, and two searches tell that in a fraction of the time a copying loop takes.
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    // `npos` is the largest value, so the minimum is the earlier of the two hits, and it is `npos`
    // only when both searches miss.
    const std::size_t first = std::min(text.find('\r'), text.find('\xff'));
    if (first == std::string_view::npos)
        return;
    char* data = bytes.data();
    std::size_t kept = first;
    for (std::size_t index = first; index < text.size(); ++index) {
        const char c = data[index];
        // A CR in the last place is compared with the NUL that QByteArray keeps behind its data.
        // Writing never gets ahead of reading, so the byte looked at next is still unchanged.
        if (c != '\xff' && (c != '\r' || data[index + 1] != '\n'))
            data[kept++] = c;
    }
    bytes.truncate(int(kept));
}

char unescaped(char c)
{
    switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return c;
    }
}

void set_integer(A2lTokenValue& token, std::string_view digits, int base, bool negative)
{
    const LeadingDigits value = leading_digits(digits, base);
    // The integer keeps the low 32 bits and the number the full magnitude: 4294967295 gives -1 in
    // the one and 4294967295 in the other.
    token.integer = int32_t(negative ? 0 - value.low_bits : value.low_bits);
    token.number = negative ? 0 - value.magnitude : value.magnitude;
}

} // namespace

A2lTokenizer::A2lTokenizer(const PhReader& reader, QByteArray bytes)
    : reader_(reader), bytes_(std::move(bytes)), table_(&a2l::main_table)
{
    // Has to come before the pointers are taken, since it may move or shorten the bytes.
    normalise(bytes_);
    position_ = bytes_.constData();
    end_ = position_ + bytes_.size();
}

int A2lTokenizer::next_token()
{
    // A token put back is answered as it was, with the code from the table in use when it was
    // read.
    if (std::exchange(put_back_, false))
        return token_.code;
    skip_blanks_and_comments();
    token_start_ = position_;
    token_.code = read_token();
    token_.text = token_.code == T_STRING ? std::string_view(string_) : token_text();
    return token_.code;
}

int A2lTokenizer::next_in_string_mode()
{
    skip_blanks_and_comments();
    if (position_ == end_ || *position_ == '"')
        return next_token();
    token_start_ = position_;
    // A character that starts no bare string leaves the text empty and the position where it is.
    // Before "/end" this gives an empty string, and "/end" is still there for the next call.
    if (is_in(bare_start, *position_))
        skip_class(bare_part);
    token_ = {.code = T_STRING, .text = token_text()};
    return T_STRING;
}

void A2lTokenizer::skip_blanks_and_comments()
{
    while (position_ != end_) {
        const char c = *position_;
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\0') {
            line_ += c == '\n';
            ++position_;
        } else if (c == '/' && position_[1] == '/') {
            // Stops at the line feed and not behind it, so that the next round counts the line.
            position_ = std::find(position_, end_, '\n');
        } else if (c == '/' && position_[1] == '*') {
            skip_block_comment();
        } else {
            return;
        }
    }
}

void A2lTokenizer::skip_block_comment()
{
    const int first_line = line_;
    for (position_ += 2; position_ != end_; ++position_) {
        if (position_[0] == '*' && position_[1] == '/') {
            position_ += 2;
            return;
        }
        line_ += *position_ == '\n';
    }
    // `report` adds the line reached, which is the last one here, so the message itself names the
    // line where the comment began.
    fail("Error: Unexpected EOF in Comment (Line %d)", first_line);
}

bool A2lTokenizer::skip_one_of(std::string_view characters)
{
    const bool found = std::ranges::find(characters, *position_) != characters.end();
    position_ += found;
    return found;
}

bool A2lTokenizer::skip_class(uint8_t character_class)
{
    const char* start = position_;
    while (is_in(character_class, *position_))
        ++position_;
    return position_ != start;
}

int A2lTokenizer::read_token()
{
    if (position_ == end_)
        return T_EOF;
    const char c = *position_;
    if (c == '"')
        return read_quoted();
    if (is_in(word_start, c))
        return read_word();
    if (is_in(digit, c) || c == '.' || c == '-')
        return read_number();
    // The code is signed, so bytes from 0x80 come out negative: 0xB0 becomes -80.
    token_.integer = int8_t(*position_++);
    return T_PUNCTUATION;
}

int A2lTokenizer::read_word()
{
    skip_class(word_part);
    const int keyword = table_->find(token_text());
    return keyword != 0 ? keyword : T_IDENTIFIER;
}

// number: [ "-" ] "0x" { hex digit } | ( [ "-" ] digits [ "." [ digits ] ] | "." digits ) [ exponent ]
int A2lTokenizer::read_number()
{
    bool fraction = skip_one_of(".");
    const bool negative = !fraction && skip_one_of("-");
    const char* first_digit = position_;
    if (!skip_class(digit))
        return T_INVALID;
    const std::string_view digits(first_digit, position_);
    // Only a lone 0 opens a hexadecimal number. "10x1" goes on as a decimal one and ends as an
    // identifier in `finish_number`.
    if (!fraction && digits == "0" && skip_one_of("xX"))
        return read_hexadecimal(negative);
    if (!fraction && skip_one_of(".")) {
        fraction = true;
        skip_class(digit);
    }
    const bool exponent = skip_one_of("eE");
    if (exponent) {
        skip_one_of("+-");
        if (!skip_class(digit))
            return T_INVALID;
    }
    if (!fraction && !exponent) {
        set_integer(token_, digits, 10, negative);
        return finish_number(T_INTEGER);
    }
    token_.number = leading_double(token_text());
    // The step through 64 bits lets a large value keep its low 32 bits: 3e9 gives -1294967296.
    // Only values beyond 64 bits are clamped.
    token_.integer = int32_t(saturating_cast<int64_t>(token_.number));
    return exponent ? T_DOUBLE : finish_number(T_DOUBLE);
}

int A2lTokenizer::read_hexadecimal(bool negative)
{
    const char* first_digit = position_;
    while (hex_digit_value(*position_) >= 0)
        ++position_;
    set_integer(token_, {first_digit, position_}, 16, negative);
    return finish_number(T_INTEGER);
}

int A2lTokenizer::finish_number(int code)
{
    // "2nd[1]" becomes one identifier, because a letter follows the digits, while "12-3" stays 12
    // and then -3, because "-" is not in `name_start`.
    if (!is_in(name_start, *position_))
        return code;
    skip_class(number_tail);
    return T_IDENTIFIER;
}

int A2lTokenizer::read_quoted()
{
    string_.clear();
    for (++position_; position_ != end_;) {
        char c = *position_++;
        // A doubled quote stands for one quote in the text and does not end the string.
        if (c == '"' && !skip_one_of("\""))
            return T_STRING;
        if (c == '\\' && position_ != end_)
            c = unescaped(*position_++);
        // Looks at the byte consumed last and not at `c`: an escape written as backslash and "n"
        // adds no line, but a real line break after a backslash does.
        line_ += position_[-1] == '\n';
        string_ += c;
    }
    error("Unexpected EOF in string");
    return T_INVALID;
}

void A2lTokenizer::report(PhLogListener::Level level, const char* format, va_list arguments) const
{
    // Formatted first and then passed on as an argument, so that a "%" in the finished text is not
    // taken for a format again.
    const PhString message = ph_format(longest_message, format, arguments);
    const char* file = reader_.file_name().c_str();
    const bool is_error = level == PhLogListener::Level::error;
    if (!reader_.has_listener()) {
        reader_.log("%s (%s:%d): %s\n", is_error ? "Error" : "Warning", file, line_, message.c_str());
        return;
    }
    PhLogListener& listener = reader_.listener();
    listener.set_option(uint32_t(line_));
    const auto write = is_error ? &PhLogListener::error : &PhLogListener::warning;
    (listener.*write)("File '%s', Line %d: %s\n", file, line_, message.c_str());
}

void A2lTokenizer::warning(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    report(PhLogListener::Level::warning, format, arguments);
    va_end(arguments);
}

void A2lTokenizer::error(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    report(PhLogListener::Level::error, format, arguments);
    va_end(arguments);
}

void A2lTokenizer::fail(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    report(PhLogListener::Level::error, format, arguments);
    va_end(arguments);
    throw A2lSyntaxError();
}
