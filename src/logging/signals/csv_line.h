#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

class OutputChannel;

/// The numbers of both are stored in configurations. Any other time format gives plain milliseconds.
enum class CsvTimeFormat { clock = 0, seconds = 1, row_counter = 2 };
enum class CsvSignalFormat { raw_decimal = 0, raw_hexadecimal = 1, physical = 2 };

/// Formats the lines of a CSV file, one after the other in the same buffer. Nothing is quoted.
class CsvLine {
public:
    struct Style {
        std::string separator;
        bool closing_separator = false;
        char decimal_point = '.';
        /// Decimals of a scaled value, significant digits of any other floating-point value.
        int precision = 0;
        CsvTimeFormat time_format = CsvTimeFormat::clock;
        CsvSignalFormat signal_format = CsvSignalFormat::raw_decimal;
    };

    CsvLine() = default;
    explicit CsvLine(Style style);

    void begin_with_text(std::string_view text) { text_ = text; }
    void begin_with_time(int64_t time_ms, int64_t row_number);
    void add_text(std::string_view text);
    void add_value(const OutputChannel& channel);
    /// The line with its end; valid until the next line is begun.
    std::string_view finish();

private:
    void append_integer(int64_t value, size_t width, char fill, int base = 10);
    void append_real(double value, std::chars_format format, int precision);

    Style style_;
    std::string text_;
};
