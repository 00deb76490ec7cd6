#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class OutputFile;
}

/// Writes the elements of a little-endian MAT-file of level 5. Failures stay with the file.
class MatEncoder {
public:
    static constexpr int longest_name = 32;

    explicit MatEncoder(platform::OutputFile& file) : file_(file) {}

    void write_file_header(const QString& description);

    /// One element for each field must follow, in the fields' order.
    void begin_struct(std::string_view name, const std::vector<std::string_view>& field_names);
    void end_struct();

    /// A matrix of one column; `rows` calls of add_value() must follow.
    void begin_matrix(size_t rows);
    void add_value(double value);

    void write_double(double value);
    void write_char_array(const QString& text);

private:
    platform::OutputFile& file_;
    std::vector<int64_t> open_structs_; // their offsets
};
