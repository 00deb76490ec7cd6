#pragma once

#include <QByteArray>

#include <optional>
#include <span>
#include <string>
#include <string_view>

/// Well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF, no character cut off.
bool is_utf8(std::string_view bytes);

/// The text of UTF-8 bytes made ready in place: without a byte order mark and with LF line ends. Nothing, and the
/// bytes unchanged, when they are not UTF-8.
std::optional<std::string_view> prepare_utf8_text(std::span<char> bytes);

/// The UTF-8 text, with LF line ends, of a file that is UTF-8 or else Windows-1252.
std::string decode_database_text(std::string bytes);

/// As `decode_database_text`, for bytes that are not UTF-8.
std::string decode_windows_text(std::string_view bytes);

/// Windows-1252, which other tools expect, if the text reads back from that unchanged; else UTF-8.
QByteArray encode_database_text(const std::string& text);
