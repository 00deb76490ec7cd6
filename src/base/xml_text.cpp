#include "base/xml_text.h"

std::string xml_escaped(std::string_view text)
{
    constexpr std::string_view reserved = "<>/&";
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte > '~' || reserved.find(c) != reserved.npos)
            escaped += "&#" + std::to_string(byte) + ';';
        else
            escaped += c;
    }
    return escaped;
}
