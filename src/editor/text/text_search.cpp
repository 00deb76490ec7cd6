/*
 * Searches one line at a time for plain text or a regular expression. `find` limits the range to
 * the line and hands over to one of two searches, which both return columns counted from 1 with an
 * exclusive end. Going through the lines and moving the cursor is left to the caller.
 */
#include "editor/text/text_search.h"

#include "base/utf8.h"
#include "editor/text/characters.h"

#include <algorithm>

SearchRequest& last_search()
{
    static SearchRequest request;
    return request;
}

LineMatcher::LineMatcher(const SearchRequest& request) : request_(request)
{
    // The expression is built once here and reused for each line.
    if (request.flags & SEARCH_REGEX) {
        const auto sensitivity = request.flags & SEARCH_IGNORE_CASE ? Qt::CaseInsensitive : Qt::CaseSensitive;
        expression_ = QRegExp(from_latin1(request.text), sensitivity);
    }
}

std::optional<ColumnRange> LineMatcher::find(std::string_view line, ColumnRange range, int from_column) const
{
    range.end = std::min(range.end, int(line.size()) + 1);
    return request_.flags & SEARCH_REGEX ? find_expression(line, range, from_column)
                                         : find_text(line, range, from_column);
}

std::optional<ColumnRange> LineMatcher::find_text(std::string_view line, ColumnRange range, int from_column) const
{
    const int length = int(request_.text.size());
    // The last start must leave room for the whole text: for "abc" in "abcabc" with the range 1 to
    // 7, `starts` is 1 to 5, so a backward search from column 6 begins at 4 and returns 4 to 7.
    const ColumnRange starts{range.first, range.end - length + 1};
    const bool backwards = request_.flags & SEARCH_BACKWARDS;
    int column = backwards ? std::min(from_column, starts.end - 1) : std::max(from_column, starts.first);
    for (; starts.contains(column); column += backwards ? -1 : 1) {
        if (matches_at(line, column - 1))
            return ColumnRange{column, column + length};
    }
    return std::nullopt;
}

// The caller must make sure that the text fits into the line from `index` on. The neighbours for
// whole words are taken from the full line, even where they lie outside the search range.
bool LineMatcher::matches_at(std::string_view line, int index) const
{
    const bool fold = request_.flags & SEARCH_IGNORE_CASE;
    const auto same = [fold](char a, char b) { return a == b || (fold && to_lower_letter(a) == to_lower_letter(b)); };
    if (!std::equal(request_.text.begin(), request_.text.end(), line.begin() + index, same))
        return false;
    if (!(request_.flags & SEARCH_WHOLE_WORDS))
        return true;
    // A word may follow a digit: "1foo" holds the word "foo".
    const std::size_t end = index + request_.text.size();
    return (index == 0 || !is_word_start(line[index - 1])) && (end == line.size() || !is_word_character(line[end]));
}

std::optional<ColumnRange> LineMatcher::find_expression(std::string_view line, ColumnRange range, int from_column) const
{
    // Cutting the line at the range's end keeps a match from reaching past it.
    const QString subject = from_latin1(line.substr(0, range.end - 1));
    const auto first_from = [&](int column) -> std::optional<ColumnRange> {
        const int index = column <= range.end ? expression_.indexIn(subject, column - 1, QRegExp::CaretAtOffset) : -1;
        if (index < 0)
            return std::nullopt;
        return ColumnRange{index + 1, index + 1 + expression_.matchedLength()};
    };
    if (!(request_.flags & SEARCH_BACKWARDS))
        return first_from(std::max(from_column, range.first));

    // Keeps the last match that starts no later than `from_column`. Each search resumes one column
    // after the previous start, so overlapping matches count: "aa" in "aaa" from column 3 gives 2
    // to 4.
    std::optional<ColumnRange> last;
    for (auto match = first_from(range.first); match && match->first <= from_column;
         match = first_from(last->first + 1))
        last = match;
    return last;
}
