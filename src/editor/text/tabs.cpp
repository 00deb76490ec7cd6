/*
 * Converts between plain text and the stored form of tabs, always measuring a tab from the column
 * where it stands, so a caller whose text begins inside a line must pass its true column.
 */
#include "editor/text/tabs.h"

#include "editor/text/characters.h"

namespace {

bool is_all_blank(std::string_view text)
{
    return text.find_first_not_of(blank_characters) == text.npos;
}

} // namespace

std::string add_tab_filler(std::string_view text, int tab_width, int column)
{
    std::string stored;
    for (auto tab = text.find('\t'); tab != text.npos; tab = text.find('\t')) {
        stored += text.substr(0, tab + 1);
        // The tab itself is already in `stored`, hence the minus 1. For "ab\tc" at width 8 the tab
        // is in column 3, 6 columns from the stop, so 5 spaces follow and "c" lands in column 9.
        const int tab_column = column + int(stored.size()) - 1;
        stored.append(distance_to_tab_stop(tab_column, tab_width) - 1, ' ');
        text.remove_prefix(tab + 1);
    }
    stored += text;
    return stored;
}

std::string remove_tab_filler(std::string_view stored, int tab_width, int column)
{
    std::string text;
    for (auto tab = stored.find('\t'); tab != stored.npos; tab = stored.find('\t')) {
        column += int(tab);
        const auto cells = stored.substr(tab, distance_to_tab_stop(column, tab_width));
        // substr cuts the cells at the end of the text, so a final tab with shortened filler still
        // counts as intact. In "\tx" the "x" stands inside the filler, so the tab alone is taken
        // and becomes a space.
        const bool intact = is_all_blank(cells);
        const auto taken = intact ? cells.size() : 1;
        text += stored.substr(0, tab);
        text += intact ? '\t' : ' ';
        column += int(taken);
        stored.remove_prefix(tab + taken);
    }
    text += stored;
    return text;
}

std::string_view without_trailing_spaces(std::string_view stored, int tab_width)
{
    const auto last = stored.find_last_not_of(' ');
    if (last == stored.npos)
        return {};
    // substr also copes with a final tab whose filler is shorter than the distance.
    return stored.substr(0, last + (stored[last] == '\t' ? distance_to_tab_stop(int(last) + 1, tab_width) : 1));
}

std::string blanks_to_tabs(std::string_view stored, int tab_width, int column)
{
    std::string result(stored);
    for (std::size_t i = 0; i < stored.size();) {
        const std::size_t distance = distance_to_tab_stop(column + int(i), tab_width);
        if (i + distance <= stored.size() && is_all_blank(stored.substr(i, distance))) {
            // The replacement has the same length, so indices into `stored` and `result` keep
            // matching. With "a" and 9 spaces at width 8, the tab goes to index 1, and the 2
            // spaces from index 8 stay because they reach no stop.
            result.replace(i, distance, distance, ' ');
            result[i] = '\t';
            i += distance;
        } else {
            ++i;
        }
    }
    return result;
}
