// Searching, replacing and matching brackets.

#include "base/utf8.h"
#include "editor/text/characters.h"
#include "editor/text/text_buffer.h"

#include <algorithm>

namespace {

/// Each opening bracket is followed by its partner.
constexpr std::string_view brackets = "()[]{}<>";
constexpr std::size_t max_word_length = 49;

} // namespace

void TvaTextBuffer::clear_search_match()
{
    if (match_.length > 0)
        invalidate_screen();
    match_ = {};
}

bool TvaTextBuffer::search(unsigned flags, std::optional<std::string_view> text)
{
    SearchRequest& last = last_search();
    if (text.value_or(last.text).empty())
        return false;
    if (text)
        last.text = *text;
    if (flags & SEARCH_AGAIN)
        flags = (last.flags & ~SEARCH_BACKWARDS) | (flags & SEARCH_BACKWARDS);
    else
        last.flags = flags & ~SEARCH_AT_CURSOR;

    commit_edit_line();
    const QString shown_text = from_latin1(last.text);
    if (!(flags & SEARCH_REGEX))
        report(TextMessage::searching, shown_text);
    const auto match = find({last.text, flags});
    report(match ? TextMessage::found : TextMessage::not_found, shown_text);
    if (!match)
        return false;
    match_ = *match;
    place_cursor(match->at);
    invalidate_screen();
    return true;
}

std::optional<SearchMatch> TvaTextBuffer::find(const SearchRequest& request) const
{
    const Block area = request.flags & SEARCH_IN_BLOCK ? block_ : whole_text();
    const bool backwards = request.flags & SEARCH_BACKWARDS;
    const int step = backwards ? -1 : 1;
    const int line_start = backwards ? ColumnRange::line_end : 1;

    TextPosition from{cursor_.column + (request.flags & SEARCH_AT_CURSOR ? 0 : step), cursor_.line};
    if (!area.covers_line(cursor_.line)) {
        const bool from_the_end = backwards && (request.flags & SEARCH_IN_BLOCK);
        from = from_the_end ? TextPosition{line_start, area.last_line()} : TextPosition{1, area.first_line};
    }

    const LineMatcher matcher(request);
    for (; area.covers_line(from.line); from = {line_start, from.line + step}) {
        if (const auto found = matcher.find(line_text(from.line), area.columns_on(from.line), from.column))
            return SearchMatch{{found->first, from.line}, found->end - found->first};
    }
    return std::nullopt;
}

bool TvaTextBuffer::replace(unsigned flags, std::string_view text, std::string_view replacement)
{
    if (read_only_ || !search((flags & ~(SEARCH_BACKWARDS | SEARCH_AGAIN)) | SEARCH_AT_CURSOR, text))
        return false;
    const std::string stored = add_tab_filler(replacement, tab_width(), cursor_.column);
    delete_at_cursor(match_.length);

    const UndoGroup group(*this);
    type_at_cursor(stored, true);
    // The end of the selection stays with its text, or the next replacement could reach beyond it.
    if (block_.kind == BlockKind::stream && block_.height > 1 && cursor_.line == block_.last_line() &&
        cursor_.column + match_.length <= block_.width)
        block_.width += int(stored.size()) - match_.length;
    move_cursor(Direction::right, int(stored.size()));
    clear_search_match();
    return true;
}

bool TvaTextBuffer::match_bracket()
{
    commit_edit_line();
    const char bracket = char_at(cursor_.column, cursor_.line);
    const auto index = brackets.find(bracket);
    if (index == brackets.npos)
        return false;
    const int step = index % 2 == 0 ? 1 : -1;
    const char partner = brackets[index + step];
    const QString shown_text = QChar::fromLatin1(partner);
    report(TextMessage::searching, shown_text);

    int depth = 0;
    for (TextPosition at = cursor_; at.line >= first_text_line && at.line <= line_count();) {
        const std::string_view text = line_text(at.line);
        for (; at.column >= 1 && at.column <= int(text.size()); at.column += step) {
            if (text[at.column - 1] == bracket) {
                ++depth;
            } else if (text[at.column - 1] == partner && --depth == 0) {
                report(TextMessage::found, shown_text);
                place_cursor(at);
                return true;
            }
        }
        at.line += step;
        at.column = step > 0 ? 1 : line_length(at.line);
    }
    report(TextMessage::not_found, shown_text);
    return false;
}

bool TvaTextBuffer::search_cursor_text()
{
    if (brackets.find(char_at(cursor_.column, cursor_.line)) != brackets.npos)
        return match_bracket();
    const std::string_view rest = ColumnRange{cursor_.column}.of(cursor_line_text());
    const auto start = std::ranges::find_if(rest, is_word_start);
    const std::string_view word(start, std::find_if_not(start, rest.end(), is_word_character));
    const bool found = search(0, word.substr(0, max_word_length));
    centre_vertically();
    centre_horizontally();
    return found;
}
