#include "interfaces/scripting/native_arguments.h"

#include "script/machine/script_call.h"

#include <algorithm>

std::optional<std::span<uint8_t>> array_argument(const ScriptCall& call, int index, int64_t length)
{
    const std::span<uint8_t> array = call.bytes(index);
    if (length < 0 || length > std::ssize(array))
        return std::nullopt;
    return array.first(static_cast<size_t>(length));
}

std::optional<std::string_view> text_argument(const ScriptCall& call, int index)
{
    const std::span<uint8_t> array = call.bytes(index);
    const std::string_view characters(reinterpret_cast<const char*>(array.data()), array.size());
    const size_t length = characters.find('\0');
    if (length == std::string_view::npos)
        return std::nullopt;
    return characters.substr(0, length);
}

bool write_text_argument(const ScriptCall& call, int index, std::string_view text, int32_t max_length)
{
    const std::span<uint8_t> array = call.bytes(index);
    if (max_length < 0 || max_length > std::ssize(array) || array.empty())
        return false;
    const auto target = array.first(std::min(array.size(), static_cast<size_t>(max_length) + 1));
    std::ranges::fill(target, 0);
    std::ranges::copy(text.substr(0, target.size() - 1), target.begin());
    return true;
}
