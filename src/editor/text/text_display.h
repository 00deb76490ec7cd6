#pragma once

#include <QString>

#include <cstdint>

/// How a cell of the grid is painted.
enum class CellStyle : uint8_t {
    normal = 1,
    block,
    empty_widget,
    control_character,
    tab_sign,
    keyword,
    string,
    character,
    preprocessor,
    comment,
    search_match,
};

/// The background that a comparison gives a line.
enum class DiffColour : uint8_t { none, inserted, deleted, changed };

/// What a buffer tells its display. The accompanying text is a path or what was searched for.
enum class TextMessage {
    file_not_found = 12,
    write_protected = 13,
    no_block = 14,
    loading = 16,
    saving = 17,
    no_file_name = 18,
    write_failed = 20,
    searching = 23,
    found = 24,
    not_found = 25,
    read_error = 26,
    not_latin1,
};

/// The character grid on which a `TvaTextBuffer` shows itself. Rows and columns count from 0.
class TextDisplay {
public:
    virtual ~TextDisplay() = default;

    virtual int columns() const = 0;
    virtual int rows() const = 0;
    virtual bool display_tabs() const = 0;

    /// The character is Latin-1.
    virtual void put_cell(int column, int row, char character, CellStyle style, bool shaded) = 0;
    /// 0 shows no number.
    virtual void set_row_line_number(int row, int number) = 0;
    virtual void set_row_bookmark(int row, bool bookmark) = 0;
    /// Called before the row's cells are put.
    virtual void set_row_diff_colour(int row, DiffColour colour) = 0;

    virtual void message(TextMessage code, const QString& text) = 0;
    virtual void message_clear() = 0;
    /// The cursor's place inside the window, from 1. Called by every `draw`; it may lie outside the grid.
    virtual void cursor_moved(int column, int row) = 0;
    virtual void set_insert_mode(bool insert) = 0;
};
