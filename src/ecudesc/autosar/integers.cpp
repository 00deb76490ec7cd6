/*
 * Parses integers that release 4 may write with a leading zero, and leaves every other text to
 * `int_value` or `int_property`.
 */
#include "ecudesc/autosar/integers.h"

#include <charconv>

namespace autosar {
namespace {

/// Nothing for any other text, and in release 3.
std::optional<int32_t> binary_or_octal(XmlNodeRef node, Layout layout)
{
    std::string_view text = node.first_child().text();
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (layout != Layout::v4 || start == std::string_view::npos || text[start] != '0')
        return std::nullopt;
    // Dropping the zero turns "0b11" into "b11", read as 3, and "013" into "13", read as 11. A
    // lone "0" leaves nothing to parse, so the general reader takes it.
    text.remove_prefix(start + 1);

    const bool is_binary = text.starts_with('b') || text.starts_with('B');
    if (is_binary)
        text.remove_prefix(1);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value, is_binary ? 2 : 8);
    // In "019" the octal parse stops at the 9 with value 1, so such text counts as decimal.
    const bool is_decimal = end != text.end() && (*end == '8' || *end == '9');
    return error == std::errc() && !is_decimal ? std::optional(int32_t(value)) : std::nullopt;
}

} // namespace

std::optional<int32_t> integer_value(XmlNodeRef node, Layout layout)
{
    const std::optional<int32_t> value = binary_or_octal(node, layout);
    return value ? value : int_value(node);
}

PhRef<PhProperty> integer_property(XmlNodeRef node, Layout layout)
{
    const std::optional<int32_t> value = binary_or_octal(node, layout);
    return value ? ph_int(*value) : int_property(node);
}

} // namespace autosar
