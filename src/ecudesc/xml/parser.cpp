/*
 * Builds the node tree by recursive descent, with one token of look-ahead passed along as the
 * return value. parse handles the top level, parse_element and parse_content call each other for
 * nested elements, and T_FAILED travels back up through them to end the parse. Nodes are linked in
 * as soon as they are created, so what was read before an error stays in the tree. Names and texts
 * are taken from the tokenizer before it moves on to the next token.
 */
#include "ecudesc/xml/parser.h"

#include "base/utf8.h"
#include "ecudesc/model/text.h"

#include <QTextCodec>

namespace {

constexpr std::size_t longest_message = 300;
constexpr int most_stray_tokens = 100;

/// The bytes without a byte-order mark, and in UTF-8 if they were UTF-16.
QByteArray eight_bit_text(QByteArray bytes)
{
    constexpr std::string_view utf8_mark = "\xef\xbb\xbf";
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff"))
        return QTextCodec::codecForName("UTF-16")->toUnicode(bytes).remove(QChar::ByteOrderMark).toUtf8();
    // Bytes without a mark pass unchanged, Latin-1 included; set_text converts such text later,
    // piece by piece.
    if (bytes.startsWith(utf8_mark.data()))
        bytes.remove(0, utf8_mark.size());
    return bytes;
}

} // namespace

// Holds the address of the pointer to fill next, at first the parent's own first and then the next
// of the node just added. An empty list therefore needs no special case. Nodes must not move while
// a Tail points into them, which the document's deque ensures.
class XmlParser::Tail {
public:
    explicit Tail(XmlNode& parent) : link_(&parent.first) {}

    XmlNode& append(XmlNode& node)
    {
        *link_ = &node;
        link_ = &node.next;
        return node;
    }

private:
    XmlNode** link_;
};

// The tokenizer views the characters in document_, so document_ has to be declared, and thus
// initialized, before tokenizer_.
XmlParser::XmlParser(const XmlNameTable& elements, const XmlNameTable& attributes, std::string file_name,
                     QByteArray bytes, PhLogListener& listener)
    : elements_(elements), attributes_(attributes), file_name_(std::move(file_name)), listener_(listener),
      document_(eight_bit_text(std::move(bytes))),
      tokenizer_(as_view(document_.source_), [this](const char* message) { fail(message); })
{
}

// document: { instruction | element }
XmlNodeRef XmlParser::parse()
{
    Tail top_level(document_.root_);
    XmlToken token = tokenizer_.next_token();
    do {
        if (token == T_PI_START)
            token = parse_pi();
        else if (token == T_TAG_START)
            token = parse_element(top_level, 1);
        else
            token = skip_stray(token);
    } while (token != T_END_OF_FILE && token != T_FAILED);
    return document_.root();
}

// element: "<" name { attribute } ( "/" ">" | ">" content end_tag )
XmlToken XmlParser::parse_element(Tail& siblings, int depth)
{
    // Each level of nesting is a level of recursion, so the limit bounds the stack. Top-level
    // elements have depth 1: depth 256 is still read, 257 fails.
    if (depth > deepest_nesting) {
        error("Elements nested deeper than %d levels", deepest_nesting);
        return T_FAILED;
    }
    if (tokenizer_.next_token() != T_IDENT)
        return fail("Tag name expected");
    const std::string_view name = tokenizer_.text();
    XmlNode& element = siblings.append(document_.new_node());
    element.id = int16_t(elements_.lookup(name));
    // insert reports whether the name is new, so each unknown tag is warned about once per file.
    // The element stays in the tree with the id -1.
    if (element.id == XmlNameTable::unknown && unknown_elements_.insert(name).second)
        warning("Tag '%s' not defined", PhString(name).c_str());

    // Attributes and content share this Tail, which puts the attributes ahead of the children, as
    // XmlNodeRef expects.
    Tail tail(element);
    switch (parse_attributes(element, tail)) {
    case T_FAILED: return T_FAILED;
    case T_SLASH: return end_of_tag();
    case T_TAG_END: return parse_content(tail, depth) == T_FAILED ? T_FAILED : parse_end_tag(name);
    default: return fail("'>' expected");
    }
}

// attribute: name "=" quoted
XmlToken XmlParser::parse_attributes(XmlNode& element, Tail& tail)
{
    XmlToken token = tokenizer_.next_token();
    for (; token == T_IDENT; token = tokenizer_.next_token()) {
        const std::string_view name = tokenizer_.text();
        const int id = attributes_.lookup(name);
        if (id == XmlNameTable::unknown && unknown_attributes_.insert(name).second)
            warning("Attribute '%s' not defined\n", PhString(name).c_str());
        if (tokenizer_.next_token() != T_EQUAL)
            return fail("'=' expected");
        if (tokenizer_.next_token() != T_QUOTED)
            return fail("String value expected");
        // Skipped only now, after '=' and the value have been read, so that the loop goes on at
        // the next name.
        if (id == XmlNameTable::unknown)
            continue;

        // A repeated attribute replaces the earlier value.
        XmlNode* attribute = element.first;
        // No child has been added before the start tag ends, so the list holds nothing but
        // attributes and comparing ids is enough.
        while (attribute && attribute->id != id)
            attribute = attribute->next;
        if (!attribute)
            attribute = &tail.append(document_.new_attribute(id));
        document_.set_text(*attribute, tokenizer_.text());
    }
    // The token that ended the list is left to parse_element, which tells '/', '>' and errors
    // apart.
    return token;
}

// content: { element | instruction | text } "</"
XmlToken XmlParser::parse_content(Tail& tail, int depth)
{
    XmlToken token = tokenizer_.next_token();
    while (token != T_TAG_CLOSE_START) {
        if (token == T_TAG_START) {
            token = parse_element(tail, depth + 1);
        } else if (token == T_PI_START) {
            token = parse_pi();
        } else if (token == T_TEXT) {
            document_.set_text(tail.append(document_.new_node()), tokenizer_.text());
            token = tokenizer_.next_token();
        } else {
            return fail("Tag or text expected");
        }
    }
    return token;
}

// end_tag: name ">"
XmlToken XmlParser::parse_end_tag(std::string_view start_name)
{
    if (tokenizer_.next_token() != T_IDENT)
        return fail("Tag name expected");
    // The names are compared as text, since all unknown names share the id -1 and would match each
    // other.
    if (tokenizer_.text() != start_name) {
        error("Name of closing tag '%s' does not match name of start tag '%s'", PhString(tokenizer_.text()).c_str(),
              PhString(start_name).c_str());
        return T_FAILED;
    }
    return end_of_tag();
}

// instruction: "<?" name text "?>"
XmlToken XmlParser::parse_pi()
{
    // The instruction's content is skipped, so an encoding named in an XML declaration has no
    // effect on how the bytes are read.
    if (tokenizer_.next_token() != T_IDENT)
        return fail("Name of processing instruction expected");
    return tokenizer_.skip_instruction() ? tokenizer_.next_token() : fail("Unexpected EOF in processing instruction");
}

// Warns about a token at the top level that starts neither an element nor an instruction, and
// moves on. The hundredth one in a file is still logged and then ends the parse.
XmlToken XmlParser::skip_stray(XmlToken token)
{
    if (token == T_IDENT || token == T_QUOTED || token == T_TEXT)
        warning("UNHANDLED: t=%d (%s) [%s]\n", token, xml_token_name(token), PhString(tokenizer_.text()).c_str());
    else
        warning("UNHANDLED: t=%d (%s)\n", token, xml_token_name(token));
    // A file that is not XML at all would otherwise give a line for every few bytes.
    if (++stray_tokens_ == most_stray_tokens)
        return fail("Too many tokens outside of any element");
    return tokenizer_.next_token();
}

XmlToken XmlParser::end_of_tag()
{
    // Reads one token past the '>', because callers expect the token that follows the whole tag.
    return tokenizer_.next_token() == T_TAG_END ? tokenizer_.next_token() : fail("'>' expected");
}

XmlToken XmlParser::fail(const char* message)
{
    // The message is passed as an argument, not as the format, so a percent sign in it is printed
    // as it stands.
    error("%s", message);
    return T_FAILED;
}

void XmlParser::error(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = ph_format(longest_message, format, arguments);
    va_end(arguments);
    listener_.error("Error (%s:%d): %s\n", file_name_.c_str(), tokenizer_.line(), message.c_str());
}

void XmlParser::warning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = ph_format(longest_message, format, arguments);
    va_end(arguments);
    listener_.warning("Warning (%s:%d): %s\n", file_name_.c_str(), tokenizer_.line(), message.c_str());
}
