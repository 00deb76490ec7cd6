#include "script/library/script_format.h"

#include "base/ascii.h"
#include "base/number_text.h"
#include "script/machine/script_call.h"

#include <charconv>

namespace {

/// Keeps a wild width from claiming all memory.
constexpr size_t max_width = 65535;

struct Field {
    size_t width = 0;
    bool zero_padded = false;
};

Field take_field(std::string_view& format)
{
    Field field{.zero_padded = format.starts_with('0')};
    while (starts_with_digit(format)) {
        field.width = std::min(field.width * 10 + static_cast<size_t>(format.front() - '0'), max_width);
        format.remove_prefix(1);
    }
    return field;
}

void append_padded(std::string& text, std::string_view value, Field field)
{
    const size_t padding = field.width - std::min(field.width, value.size());
    if (field.zero_padded && value.starts_with('-')) {
        text += '-';
        value.remove_prefix(1);
    }
    text.append(padding, field.zero_padded ? '0' : ' ');
    text += value;
}

void append_integer(std::string& text, int64_t value, int base, Field field)
{
    std::array<char, sizeof "-2147483648"> digits;
    const auto result = std::to_chars(digits.begin(), digits.end(), value, base);
    append_padded(text, {digits.begin(), result.ptr}, field);
}

void append_conversion(std::string& text, char conversion, Field field, ScriptCall& call, int index)
{
    const int32_t number = call.get_int(index);
    switch (conversion) {
    case 'c': text += static_cast<char>(number); break;
    case 'd': append_integer(text, number, 10, field); break;
    case 'u': append_integer(text, static_cast<uint32_t>(number), 10, field); break;
    case 'x': append_integer(text, static_cast<uint32_t>(number), 16, field); break;
    case 's': append_padded(text, call.text(index), {.width = field.width}); break;
    default: text += general_text(call.get_double(index));
    }
}

} // namespace

void format_arguments(ScriptCall& call, int format_index, std::string& text)
{
    constexpr std::string_view conversions = "cduxfgs";

    std::string_view format = call.text(format_index);
    int next_argument = format_index + 1;
    while (true) {
        const size_t percent = format.find('%');
        text += format.substr(0, percent);
        if (percent == std::string_view::npos)
            return;
        format.remove_prefix(percent + 1);
        if (format.starts_with('%')) {
            text += '%';
            format.remove_prefix(1);
            continue;
        }

        const Field field = take_field(format);
        if (format.empty())
            return;
        const char conversion = format.front();
        format.remove_prefix(1);
        if (conversions.find(conversion) == std::string_view::npos)
            continue;
        if (next_argument >= call.argument_count())
            return;
        append_conversion(text, conversion, field, call, next_argument++);
    }
}
