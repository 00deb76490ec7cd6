#pragma once

// Taking apart the lines of data files whose fields are separated by ";" or white space.

#include <string_view>

/// What follows the first ";", blank, tab or line feed. Only that one separator is passed; without any, nothing is
/// left.
std::string_view skip_token(std::string_view text);

/// The text without its leading and trailing blanks, tabs, carriage returns and line feeds.
std::string_view trim_whitespace(std::string_view text);
