#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

/// Like `vsnprintf`: at most `limit` bytes, never cut inside a character.
[[gnu::format(printf, 2, 0)]] std::string ph_format(std::size_t limit, const char* format, va_list arguments);

/// Receives what readers, resolution and the ECU masters have to say. Text from a file is only ever an argument,
/// never the format.
class PhLogListener {
public:
    enum class Level {
        text, ///< a piece of a line, as it was printed
        info,
        warning,
        error,
    };

    virtual ~PhLogListener() = default;

    /// The listener that writes to standard output, for those who have been given none.
    static PhLogListener& standard_output();

    [[gnu::format(printf, 2, 3)]] void print(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void print_line(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void warning(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void error(const char* format, ...);

    /// A word for the listener's owner; the model does not look at it.
    uint32_t option() const { return option_; }
    void set_option(uint32_t option) { option_ = option; }

protected:
    /// UTF-8 of at most 1024 bytes. At all levels but `text` it is one whole line, without its line end.
    virtual void write(Level level, const std::string& text) = 0;

private:
    [[gnu::format(printf, 3, 0)]] void deliver(Level level, const char* format, va_list arguments);

    uint32_t option_ = 0;
};
