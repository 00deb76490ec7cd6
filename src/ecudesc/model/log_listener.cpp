#include "ecudesc/model/log_listener.h"

#include "base/utf8.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t longest_text = 1024;

class StandardOutput : public PhLogListener {
    void write(Level level, const std::string& text) override
    {
        std::printf("%s%s", text.c_str(), level == Level::text ? "" : "\n");
    }
};

} // namespace

std::string ph_format(std::size_t limit, const char* format, va_list arguments)
{
    // One byte past the limit shows whether the cut falls inside a character.
    std::string text(limit + 1, '\0');
    const int length = std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    text.resize(std::min(std::size_t(std::max(length, 0)), text.size()));
    text.resize(utf8_prefix(text, limit).size());
    return text;
}

PhLogListener& PhLogListener::standard_output()
{
    static StandardOutput listener;
    return listener;
}

void PhLogListener::deliver(Level level, const char* format, va_list arguments)
{
    std::string text = ph_format(longest_text, format, arguments);
    while (level != Level::text && text.ends_with('\n'))
        text.pop_back();
    write(level, text);
}

void PhLogListener::print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    deliver(Level::text, format, arguments);
    va_end(arguments);
}

void PhLogListener::print_line(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    deliver(Level::info, format, arguments);
    va_end(arguments);
}

void PhLogListener::warning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    deliver(Level::warning, format, arguments);
    va_end(arguments);
}

void PhLogListener::error(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    deliver(Level::error, format, arguments);
    va_end(arguments);
}
