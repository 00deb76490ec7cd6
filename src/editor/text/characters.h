#pragma once

// Character classes of Latin-1 text. Beyond ASCII only the German letters count.

#include <string_view>

constexpr std::string_view blank_characters = " \t";

constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr bool is_upper_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || c == '\xc4' || c == '\xd6' || c == '\xdc';
}

constexpr bool is_lower_letter(char c)
{
    return (c >= 'a' && c <= 'z') || c == '\xe4' || c == '\xf6' || c == '\xfc';
}

constexpr bool is_word_start(char c)
{
    return is_upper_letter(c) || is_lower_letter(c) || c == '_';
}

constexpr bool is_word_character(char c)
{
    constexpr char sharp_s = '\xdf';
    return is_word_start(c) || (c >= '0' && c <= '9') || c == sharp_s;
}

constexpr char to_lower_letter(char c)
{
    return is_upper_letter(c) ? char(c + ('a' - 'A')) : c;
}

constexpr char to_upper_letter(char c)
{
    return is_lower_letter(c) ? char(c - ('a' - 'A')) : c;
}

/// The number of blanks and tabs that lead the text.
constexpr int indentation_of(std::string_view text)
{
    const auto first = text.find_first_not_of(blank_characters);
    return int(first == text.npos ? text.size() : first);
}
