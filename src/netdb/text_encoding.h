#pragma once

#include <QByteArray>

#include <string>
#include <string_view>

/// Well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF, no character cut off.
bool is_utf8(std::string_view bytes);

/// The UTF-8 text, with LF line ends, of a file that is UTF-8 or else Windows-1252.
std::string decode_database_text(std::string bytes);

/// Windows-1252, which other tools expect, if the text reads back from that unchanged; else UTF-8.
QByteArray encode_database_text(const std::string& text);
