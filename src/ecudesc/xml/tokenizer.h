#pragma once

#include <functional>
#include <string_view>

/// The numbers show in messages.
enum XmlToken {
    T_FAILED = -1, ///< after an error has been reported
    T_END_OF_FILE = 0,
    T_IDENT = 1000,
    T_QUOTED,
    T_TEXT,
    T_EQUAL,
    T_TAG_START,
    T_TAG_CLOSE_START,
    T_TAG_END,
    T_PI_START = 1008,
    T_PI_END,
    T_BRACKET_OPEN,
    T_BRACKET_CLOSE,
    T_SLASH,
    T_UNKNOWN,
};

const char* xml_token_name(XmlToken token);

/// Cuts 8-bit XML into tokens. It drops comments, document type declarations and white space between tags, and leaves
/// entity and character references as they are written.
class XmlTokenizer {
public:
    using ErrorHandler = std::function<void(const char* message)>;

    XmlTokenizer(std::string_view source, ErrorHandler on_error);

    XmlToken next_token();

    /// Goes on behind the next "?>". False if there is none.
    bool skip_instruction();

    /// The characters of the last name, quoted value or text, as a part of the source.
    std::string_view text() const { return text_; }

    /// The line that reading has reached.
    int line();

private:
    XmlToken markup_start();
    XmlToken content_text(std::size_t start);
    XmlToken token_in_tag();
    XmlToken name();
    XmlToken cdata();
    bool skip_doctype();

    bool at_end() const { return position_ == source_.size(); }
    bool accept(std::string_view literal);
    bool read_up_to(std::string_view terminator);
    XmlToken fail(const char* message);

    std::string_view source_;
    ErrorHandler on_error_;
    std::size_t position_ = 0;
    std::string_view text_;
    bool in_tag_ = false;
    int line_ = 1;
    std::size_t line_counted_to_ = 0;
};
