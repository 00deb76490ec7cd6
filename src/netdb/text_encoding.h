#pragma once

#include <QByteArray>

#include <string>

/// The UTF-8 text, with LF line ends, of a file that is UTF-8 or else Windows-1252.
std::string decode_database_text(QByteArray bytes);

/// Windows-1252, which other tools expect, if the text reads back from that unchanged; else UTF-8.
QByteArray encode_database_text(const std::string& text);
