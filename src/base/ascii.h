#pragma once

// Kinds of characters in ASCII. Unlike <cctype>, these ignore the locale and take any value: a negative `char` or a
// reader's end mark is of no kind.

#include <string_view>

constexpr bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

constexpr bool is_letter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool is_letter_or_digit(int c)
{
    return is_letter(c) || is_digit(c);
}

constexpr bool is_identifier_start(int c)
{
    return is_letter(c) || c == '_';
}

constexpr bool is_identifier_character(int c)
{
    return is_identifier_start(c) || is_digit(c);
}

constexpr bool starts_with_digit(std::string_view text)
{
    return !text.empty() && is_digit(text.front());
}
