#pragma once

#include "ecudesc/model/log_listener.h"
#include "ecudesc/xml/document.h"
#include "ecudesc/xml/name_table.h"
#include "ecudesc/xml/tokenizer.h"

#include <unordered_set>

/// Builds the tree of one XML file. It does not validate, knows no name spaces, and keeps the ids of names in place
/// of the names. An error ends the parse and leaves the tree built so far.
class XmlParser {
public:
    static constexpr int deepest_nesting = 256;

    /// `bytes` are UTF-8, Latin-1, or UTF-16 with a byte-order mark. `file_name` is for the messages.
    XmlParser(const XmlNameTable& elements, const XmlNameTable& attributes, std::string file_name, QByteArray bytes,
              PhLogListener& listener);

    /// Called once. The tree lives as long as the parser; its root has the top-level elements for children.
    XmlNodeRef parse();

    /// Both name the file and the line that reading has reached.
    [[gnu::format(printf, 2, 3)]] void error(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void warning(const char* format, ...);

private:
    /// Where the next attribute or child of an element is hung.
    class Tail;

    // Each answers the token after what it has read, or `T_FAILED`.
    XmlToken parse_element(Tail& siblings, int depth);
    XmlToken parse_attributes(XmlNode& element, Tail& tail);
    XmlToken parse_content(Tail& tail, int depth);
    XmlToken parse_end_tag(std::string_view start_name);
    XmlToken parse_pi();
    XmlToken skip_stray(XmlToken token);
    XmlToken end_of_tag();
    XmlToken fail(const char* message);

    const XmlNameTable& elements_;
    const XmlNameTable& attributes_;
    std::string file_name_;
    PhLogListener& listener_;
    XmlDocument document_;
    XmlTokenizer tokenizer_;
    std::unordered_set<std::string_view> unknown_elements_;
    std::unordered_set<std::string_view> unknown_attributes_;
    int stray_tokens_ = 0;
};
