#pragma once

#include <string>
#include <string_view>

/// The bytes with all that XML could misread, blanks and "/" included, written as "&#<decimal>;".
std::string xml_escaped(std::string_view text);
