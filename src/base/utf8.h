#pragma once

#include <QString>

#include <string_view>

inline QString from_utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

inline QString from_latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), int(text.size()));
}

inline std::string_view as_view(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

/// The longest start of the text that has at most `size` bytes and does not end inside a character.
constexpr std::string_view utf8_prefix(std::string_view text, std::size_t size)
{
    if (size >= text.size())
        return text;
    while (size > 0 && (text[size] & 0xc0) == 0x80)
        --size;
    return text.substr(0, size);
}
