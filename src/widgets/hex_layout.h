#pragma once

#include <QString>

class MemoryPage;

/// The text columns of a line of the hex editor:
///
///     00001000  41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 ABCDEFGHIJKLMNOP
///     address   words                                           characters
struct HexLayout {
    static constexpr int words_per_line = 16;
    static constexpr int address_digits = 8;
    static constexpr int hex_column = address_digits + 2;

    int word_size = 1;

    int word_digits() const { return 2 * word_size; }
    int bytes_per_line() const { return words_per_line * word_size; }
    int character_column() const { return hex_column + (word_digits() + 1) * words_per_line; }
    int line_length() const { return character_column() + bytes_per_line(); }

    /// The column of the first digit of a byte of the line.
    int digit_column(int byte) const { return hex_column + 2 * byte + byte / word_size; }
    /// The byte of the line that a column belongs to; in the words, the first byte of the word.
    int byte_at(int column) const;

    /// The line that begins at the address, which may lie beyond the 32 bits of a page.
    QString line_text(const MemoryPage& page, qint64 address) const;
};
