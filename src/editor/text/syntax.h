#pragma once

#include "editor/text/keyword_set.h"

#include <QStringList>

#include <cstdint>
#include <string_view>
#include <vector>

enum TokenClass : uint8_t {
    TOKEN_TEXT = 1,
    TOKEN_KEYWORD,
    TOKEN_STRING,
    TOKEN_CHAR,
    TOKEN_PREPROCESSOR,
    TOKEN_LINE_COMMENT,
    TOKEN_BLOCK_COMMENT,
};

/// A run of characters of one class.
struct Token {
    TokenClass kind = TOKEN_TEXT;
    int length = 0;

    bool operator==(const Token&) const = default;
};

/// The runs of a line, from its start and without gaps. What lies behind the last run is plain text.
using TokenList = std::vector<Token>;

/// What a line passes on to the next.
struct SyntaxState {
    bool in_block_comment = false;
    bool in_directive = false;

    bool operator==(const SyntaxState&) const = default;
};

/// The highlighting rules of a language. A marker that it lacks is empty.
struct SyntaxLanguage {
    /// A line's runs beyond this number are left plain.
    static constexpr std::size_t max_tokens = 1000;

    QString name;
    std::string_view line_comment;
    std::string_view preprocessor;
    std::string_view block_comment_start;
    std::string_view block_comment_end;
    bool has_quotes = true;
    /// The markers, given in lower case, match in any case.
    bool fold_markers = false;
    KeywordSet keywords;

    /// Whether the text begins with the marker. Never for a marker that the language lacks.
    bool match_marker(std::string_view text, std::string_view marker) const;
    /// `state` is that at the start of the line, and becomes that at its end.
    TokenList tokenize(std::string_view line, SyntaxState& state) const;
};

/// "Plain text", followed by the names of the languages.
const QStringList& syntax_names();
/// The filter of the open-file dialog.
const QString& syntax_file_filter();
/// Null for "Plain text" and unknown names.
const SyntaxLanguage* syntax_by_name(const QString& name);
/// The extension is given without its dot, in any case. Null when no language has it.
const SyntaxLanguage* syntax_by_extension(const QString& extension);
