#pragma once

// The recorded data files that the SimRec interface replays: text, one line a sample.
//
//     time;speed [km/h];temp        the header: column names separated by ";", each with an optional unit
//     0.00;12.5;-3.25               a sample: numbers separated by ";" (with blanks beside it) or by blanks alone
//
// The first number of a sample stamps all its values. A field that holds no number leaves its column as it was.

#include <QString>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace simrec_data {

/// Blanks, tabs, CR and LF at both ends go.
std::string_view trim(std::string_view text);

/// The line without the UTF-8 byte order mark that spreadsheets write before a file's first line.
std::string_view without_byte_order_mark(std::string_view line);

/// Whether the first line of a file names columns: it begins with a letter or "_".
bool is_header(std::string_view line);

/// The column names of a header, in column order. A field that names no column, or one named before, gives an empty
/// name: its column keeps its place but has no signal.
std::vector<QString> column_names(std::string_view header);

/// Cuts a trimmed sample into its fields.
class Fields {
public:
    explicit Fields(std::string_view line) : rest_(line) {}

    /// False at the end of the line.
    bool next(std::string_view& field);

private:
    std::string_view rest_;
};

enum class FieldValue { none, number, malformed };

/// A field that begins with a digit, a "." or a sign before one of them is read as a number, in the C locale, in
/// hexadecimal after "0x"; whatever follows the number is ignored, and one beyond the range of a double is infinite or
/// zero. Such a field
/// without a number is malformed; any other holds none.
FieldValue read_number(std::string_view field, double& value);

} // namespace simrec_data

/// Reads a text file line by line, lines of any length, into a buffer that it keeps from line to line.
class SimRecLineReader {
public:
    SimRecLineReader() = default;
    ~SimRecLineReader() { close(); }
    SimRecLineReader(const SimRecLineReader&) = delete;
    SimRecLineReader& operator=(const SimRecLineReader&) = delete;

    bool open(const QString& path);
    void close();
    bool is_open() const { return file_ != nullptr; }
    /// The next line without its line end; false at the end of the file or on a read error.
    bool read_line(std::string_view& line);

private:
    std::FILE* file_ = nullptr;
    std::array<char, 65536> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    std::string line_;
};
