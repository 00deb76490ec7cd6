#pragma once

#include "editor/text/block.h"

#include <QRegExp>

#include <optional>
#include <string>
#include <string_view>

enum SearchFlag : unsigned {
    SEARCH_IGNORE_CASE = 0x01,
    SEARCH_IN_BLOCK = 0x02,
    SEARCH_BACKWARDS = 0x04,
    /// Take the flags of the last search, except for the direction.
    SEARCH_AGAIN = 0x08,
    /// Has no effect on regular expressions.
    SEARCH_WHOLE_WORDS = 0x10,
    /// A match may start at the cursor itself.
    SEARCH_AT_CURSOR = 0x20,
    SEARCH_REGEX = 0x40,
};

struct SearchRequest {
    std::string text;
    unsigned flags = 0;
};

/// Shared by all texts, so that searching again works in any of them.
SearchRequest& last_search();

/// Finds the text or expression of a request in single lines.
class LineMatcher {
public:
    explicit LineMatcher(const SearchRequest& request);

    /// The match inside `range` that starts nearest to `from_column`: there, or further in the request's direction.
    std::optional<ColumnRange> find(std::string_view line, ColumnRange range, int from_column) const;

private:
    std::optional<ColumnRange> find_text(std::string_view line, ColumnRange range, int from_column) const;
    std::optional<ColumnRange> find_expression(std::string_view line, ColumnRange range, int from_column) const;
    bool matches_at(std::string_view line, int index) const;

    SearchRequest request_;
    QRegExp expression_;
};
