#include "ecudesc/xml/tokenizer.h"

#include "base/ascii.h"

#include <algorithm>

namespace {

constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr bool is_name_character(unsigned char c)
{
    return is_identifier_character(c) || c == '-' || c == ':' || c == '.' || c >= 0x80;
}

} // namespace

const char* xml_token_name(XmlToken token)
{
    constexpr std::pair<XmlToken, const char*> names[] = {
        {T_END_OF_FILE, "T_EOF"},
        {T_IDENT, "T_IDENT"},
        {T_QUOTED, "T_STRING"},
        {T_TEXT, "T_TEXT"},
        {T_EQUAL, "T_EQUAL"},
        {T_TAG_START, "T_TAG_START"},
        {T_TAG_CLOSE_START, "T_TAG_CLOSE_START"},
        {T_TAG_END, "T_TAG_END"},
        {T_PI_START, "T_PI_START"},
        {T_PI_END, "T_PI_END"},
        {T_BRACKET_OPEN, "T_BRACKET_OPEN"},
        {T_BRACKET_CLOSE, "T_BRACKET_CLOSE"},
        {T_SLASH, "T_SLASH"},
        {T_UNKNOWN, "T_UNKNOWN"},
    };
    for (const auto& [code, name] : names) {
        if (code == token)
            return name;
    }
    return "???";
}

XmlTokenizer::XmlTokenizer(std::string_view source, ErrorHandler on_error)
    : source_(source), on_error_(std::move(on_error))
{
}

int XmlTokenizer::line()
{
    line_ += int(std::count(source_.begin() + line_counted_to_, source_.begin() + position_, '\n'));
    line_counted_to_ = position_;
    return line_;
}

XmlToken XmlTokenizer::next_token()
{
    for (;;) {
        const std::size_t start = position_;
        while (!at_end() && is_blank(source_[position_]))
            ++position_;
        if (at_end())
            return T_END_OF_FILE;
        if (!accept("<"))
            return in_tag_ ? token_in_tag() : content_text(start);

        if (accept("!--")) {
            if (!read_up_to("-->"))
                return fail("Unexpected EOF in comment");
        } else if (accept("!DOCTYPE")) {
            if (!skip_doctype())
                return fail("Unexpected EOF in document type declaration");
        } else {
            return markup_start();
        }
    }
}

bool XmlTokenizer::skip_instruction()
{
    in_tag_ = false;
    return read_up_to("?>");
}

XmlToken XmlTokenizer::markup_start()
{
    if (accept("!"))
        return accept("-") ? fail("Invalid tag format") : cdata();
    in_tag_ = true;
    if (accept("?"))
        return T_PI_START;
    return accept("/") ? T_TAG_CLOSE_START : T_TAG_START;
}

XmlToken XmlTokenizer::content_text(std::size_t start)
{
    position_ = start;
    if (!read_up_to("<"))
        return fail("Unexpected EOF in text");
    --position_;
    return T_TEXT;
}

XmlToken XmlTokenizer::token_in_tag()
{
    if (is_name_character(source_[position_]))
        return name();
    switch (const char c = source_[position_++]) {
    case '=': return T_EQUAL;
    case '[': return T_BRACKET_OPEN;
    case ']': return T_BRACKET_CLOSE;
    case '/': return T_SLASH;
    case '>': in_tag_ = false; return T_TAG_END;
    case '?': in_tag_ = !accept(">"); return in_tag_ ? fail("'>' expected") : T_PI_END;
    case '"':
    case '\'': return read_up_to({&c, 1}) ? T_QUOTED : fail("Unexpected EOF in string");
    default: return T_UNKNOWN;
    }
}

XmlToken XmlTokenizer::name()
{
    const std::size_t start = position_;
    while (!at_end() && is_name_character(source_[position_]))
        ++position_;
    text_ = source_.substr(start, position_ - start);
    return at_end() ? fail("Unexpected EOF in ident") : T_IDENT;
}

XmlToken XmlTokenizer::cdata()
{
    if (!accept("[CDATA["))
        return fail("Invalid CDATA format");
    return read_up_to("]]>") ? T_TEXT : fail("Unexpected EOF in CDATA");
}

// The declarations of an internal subset stand in angle brackets of their own.
bool XmlTokenizer::skip_doctype()
{
    for (int depth = 1; !at_end();) {
        const char c = source_[position_++];
        if (c == '"' || c == '\'')
            read_up_to({&c, 1});
        else if (c == '<' && accept("!--"))
            read_up_to("-->");
        else if (c == '<')
            ++depth;
        else if (c == '>' && --depth == 0)
            return true;
    }
    return false;
}

inline bool XmlTokenizer::accept(std::string_view literal)
{
    const bool found = source_.substr(position_).starts_with(literal);
    if (found)
        position_ += literal.size();
    return found;
}

/// Takes what stands before the terminator for the text, and goes on behind it.
bool XmlTokenizer::read_up_to(std::string_view terminator)
{
    const std::size_t end = source_.find(terminator, position_);
    if (end == source_.npos) {
        position_ = source_.size();
        return false;
    }
    text_ = source_.substr(position_, end - position_);
    position_ = end + terminator.size();
    return true;
}

XmlToken XmlTokenizer::fail(const char* message)
{
    on_error_(message);
    return T_FAILED;
}
