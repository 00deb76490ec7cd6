#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Reads the symbols and their addresses from a map of the GNU linker or from the output of `nm`.
class MapFileReader {
public:
    struct Symbol {
        std::string name;
        uint64_t address = 0;

        bool operator==(const Symbol&) const = default;
    };

    static constexpr int no_file_name = -1;
    static constexpr int file_error = -2;

    /// The name is UTF-8.
    explicit MapFileReader(std::string file_name) : file_name_(std::move(file_name)) {}

    /// Returns 0, `no_file_name` or `file_error`. Lines that define no symbol are passed over.
    int read();
    /// In the order of the file.
    const std::vector<Symbol>& symbols() const { return symbols_; }

private:
    std::string file_name_;
    std::vector<Symbol> symbols_;
};
