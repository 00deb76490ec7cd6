#include "ecudesc/model/text.h"

#include "base/utf8.h"

#include <algorithm>

bool ph_is_utf8(std::string_view bytes)
{
    const bool ascii = std::ranges::all_of(bytes, [](unsigned char c) { return c < 0x80; });
    // Decoding replaces whatever is malformed. The blank keeps it from dropping a byte-order mark.
    const auto survives_decoding = [](const std::string& text) { return as_view(from_utf8(text).toUtf8()) == text; };
    return ascii || survives_decoding(" " + std::string(bytes));
}

PhString::PhString(const char* text)
{
    if (text)
        *this = std::string(text);
}

PhString::PhString(std::string text)
    : text_(std::make_shared<const std::string>(ph_is_utf8(text) ? std::move(text) : from_latin1(text).toStdString()))
{
}
