#pragma once

#include <QString>

#include <optional>

/// A search typed on the command line: "/text/flags", "s|text|flags" or "c/text/other/flags".
struct SearchCommand {
    QString pattern;
    bool up = false;
    bool match_case = true;
    bool whole_words = false;
    bool in_selection = false;
    bool regexp = false;

    /// Nothing when the line is no search.
    static std::optional<SearchCommand> parse(const QString& line);

    bool operator==(const SearchCommand&) const = default;
};
