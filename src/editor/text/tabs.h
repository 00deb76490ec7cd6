#pragma once

// In a buffer a tab is stored as the tab character followed by filler: the spaces that reach the next tab stop. So
// the column of every character is its index plus 1.

#include <string>
#include <string_view>

constexpr int default_tab_width = 8;
constexpr int max_tab_width = 100;

/// The number of columns from `column` up to the next tab stop.
constexpr int distance_to_tab_stop(int column, int tab_width)
{
    return tab_width - (column - 1) % tab_width;
}

/// The stored form of a text that begins at `column`.
std::string add_tab_filler(std::string_view text, int tab_width, int column = 1);

/// The reverse. A tab whose filler no longer reaches its stop becomes a space, unless only blanks follow it.
std::string remove_tab_filler(std::string_view stored, int tab_width, int column = 1);

/// A stored line without its trailing spaces. The filler of a final tab stays.
std::string_view without_trailing_spaces(std::string_view stored, int tab_width);

/// Puts a tab at the start of every run of blanks that reaches a tab stop. No character moves.
std::string blanks_to_tabs(std::string_view stored, int tab_width, int column = 1);
