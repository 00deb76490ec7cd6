#include "config/config_writer.h"

#include "base/number_text.h"
#include "config/config_group.h"

#include <cmath>

namespace {

constexpr std::size_t wrap_column = 100;

std::string quoted_text(std::string_view bytes)
{
    std::string text = "\"";
    for (const char c : bytes) {
        if (c >= ' ' && c <= '~' && c != '"' && c != '=') {
            text += c;
        } else {
            text += '=';
            append_hex(text, uint8_t(c), 2);
        }
    }
    return text + '"';
}

std::string double_text(const PnxConfigValue& value)
{
    const double number = value.to_double();
    const std::string text = value.digits() == PnxConfigValue::Digits::exact ? exact_text(number) : value.to_bytes();
    // The reader would take "-inf" for the number "-", a long row of digits for an integer that overflows, and "-0"
    // for the integer 0.
    if (!std::isfinite(number))
        return quoted_text(text);
    const bool reads_as_integer = text.find_first_of("e.") == text.npos;
    const bool is_negative_zero = number == 0 && std::signbit(number);
    return reads_as_integer && (!parse_number<int32_t>(text) || is_negative_zero) ? text + ".0" : text;
}

std::size_t write_value(std::string& out, const PnxConfigValue& value, std::size_t column);

/// Answers the width that the list counts for in the list around it.
std::size_t write_list(std::string& out, const PnxConfigGroup& list, std::size_t column)
{
    out += "( ";
    const std::size_t indent = column + 2;
    std::size_t count = indent;
    for (const PnxConfigEntry& element : list.entries()) {
        if (!element.name.empty())
            out += '{' + element.name + '}';
        count += element.name.size() + write_value(out, element.value, indent);
        if (count > wrap_column) {
            out += '\n' + std::string(indent, ' ');
            count = column;
        } else {
            out += ' ';
            ++count;
        }
    }
    out += ')';
    return count + 1 - column;
}

std::size_t write_value(std::string& out, const PnxConfigValue& value, std::size_t column)
{
    using Kind = PnxConfigValue::Kind;
    const std::size_t start = out.size();
    switch (value.kind()) {
    case Kind::group: return write_list(out, *value.to_group(), column);
    case Kind::none:
    case Kind::text: out += quoted_text(value.to_bytes()); break;
    case Kind::real: out += double_text(value); break;
    case Kind::integer:
    case Kind::boolean: out += value.to_bytes(); break;
    }
    return out.size() - start;
}

} // namespace

std::string config_sections_text(const PnxConfigGroup& sections)
{
    std::string out;
    for (const PnxConfigEntry& section : sections.entries()) {
        const PnxConfigGroup* group = section.value.to_group();
        if (!group)
            continue;
        out += '[' + section.name + "]\n";
        for (const PnxConfigEntry& entry : group->entries()) {
            out += entry.name + '=';
            write_value(out, entry.value, entry.name.size() + 1);
            out += '\n';
        }
        out += '\n';
    }
    return out;
}
