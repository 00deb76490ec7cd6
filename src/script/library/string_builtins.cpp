#include "base/number_text.h"
#include "script/library/builtins.h"

#include <cstring>
#include <utility>

namespace {

void copy_bounded(ScriptCall& call)
{
    const int32_t limit = call.get_int(2);
    call.bounded_copy(0, call.text(1, limit), limit);
}

void copy_memory(ScriptCall& call)
{
    const auto target = call.bytes(0, call.get_int(2));
    const auto source = call.bytes(1, call.get_int(2));
    if (const size_t length = std::min(target.size(), source.size()))
        std::memmove(target.data(), source.data(), length);
}

void append(ScriptCall& call, std::string_view text)
{
    call.set_text(0, text, call.text(0).size());
}

// Reads no further than the first difference, so an array that is full to its last byte can still be told from others.
void compare(ScriptCall& call)
{
    const auto first = call.bytes(0);
    const auto second = call.bytes(1);
    for (size_t at = 0; at < std::min(first.size(), second.size()); ++at) {
        if (first[at] != second[at])
            return call.return_int(first[at] < second[at] ? -1 : 1);
        if (first[at] == 0)
            return;
    }
    call.report_bounds_violation();
    call.return_int((first.size() > second.size()) - (first.size() < second.size()));
}

void ascii_to_double(ScriptCall& call)
{
    // Words that begin with "inf" or "nan" are no numbers here.
    const std::string_view text = call.text(0);
    call.return_double(leading_double(text.substr(0, text.find_first_of("iInN"))));
}

void int_to_ascii(ScriptCall& call)
{
    const int32_t base = call.get_int(2);
    const int32_t max_length = call.get_int(3);
    const bool possible = base >= 2 && base <= 16 && max_length >= 0;
    call.set_text(1, possible ? int_to_text(call.get_int(0), base, max_length) : "");
}

/// Takes the next number off the text: up to `group_size` digits, ended early by a blank or the end of the text.
/// Letters count as digits in every base.
std::optional<int32_t> take_group(std::string_view& text, size_t group_size, int32_t base)
{
    constexpr std::string_view blanks = " \t\n\r";

    text.remove_prefix(std::min(text.find_first_not_of(blanks), text.size()));
    const std::string_view group = text.substr(0, std::min(group_size, text.find_first_of(blanks)));
    if (group.empty())
        return std::nullopt;
    text.remove_prefix(group.size());

    int32_t value = 0;
    for (const char character : group) {
        const int digit = hex_digit_value(character);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

void split(ScriptCall& call, size_t group_size, int32_t base)
{
    std::string_view text = call.text(0);
    const size_t capacity = call.bytes(1).size() / sizeof(int32_t);
    size_t count = 0;
    while (std::cmp_less(count, call.get_int(2))) {
        const auto value = take_group(text, group_size, base);
        if (!value)
            break;
        if (count == capacity) {
            call.report_bounds_violation();
            break;
        }
        call.write_int(1, *value, count++);
    }
    call.return_int(static_cast<int32_t>(count));
}

} // namespace

ScriptNativeTable string_builtins()
{
    return {
        {"strcpy", [](ScriptCall& call) { call.set_text(0, call.text(1)); }},
        {"strncpy", copy_bounded},
        {"memcpy", copy_memory},
        {"strcat", [](ScriptCall& call) { append(call, call.text(1)); }},
        {"strncat", [](ScriptCall& call) { append(call, call.text(1, call.get_int(2))); }},
        {"strcmp", compare},
        {"strlen", [](ScriptCall& call) { call.return_int(static_cast<int32_t>(call.text(0).size())); }},
        {"atoi", [](ScriptCall& call) { call.return_int(text_to_int(call.text(0))); }},
        {"atod", ascii_to_double},
        {"splitHexString2", [](ScriptCall& call) { split(call, 2, 16); }},
        {"splitHexString4", [](ScriptCall& call) { split(call, 4, 16); }},
        {"splitIntString", [](ScriptCall& call) { split(call, 4, 10); }},
        {"int_to_ascii", int_to_ascii},
    };
}
