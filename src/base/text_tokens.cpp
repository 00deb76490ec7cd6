#include "base/text_tokens.h"

std::string_view skip_token(std::string_view text)
{
    const std::size_t separator = text.find_first_of("; \t\n");
    return text.substr(separator == text.npos ? text.size() : separator + 1);
}

std::string_view trim_whitespace(std::string_view text)
{
    constexpr std::string_view white_space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(white_space);
    if (first == text.npos)
        return {};
    return text.substr(first, text.find_last_not_of(white_space) + 1 - first);
}
