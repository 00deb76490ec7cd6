#pragma once

#include "editor/text/text_display.h"

#include <QRect>

#include <vector>

/// The characters on the screen, and which of them changed since they were last painted. Counts from 0.
class CellGrid {
public:
    struct Cell {
        char character = ' ';
        CellStyle style = CellStyle::normal;
        bool shaded = false;

        bool operator==(const Cell&) const = default;
    };

    struct Row {
        std::vector<Cell> cells;
        DiffColour diff_colour = DiffColour::none;
        int line_number = 0;
        bool bookmark = false;
    };

    /// The column that stands for the gutter in a changed area.
    static constexpr int gutter_column = -1;

    int columns() const { return columns_; }
    int rows() const { return int(rows_.size()); }
    QRect area() const { return {0, 0, columns(), rows()}; }
    const Row& row(int index) const { return rows_[index]; }

    /// Leaves the grid blank.
    void resize(int columns, int rows);

    // These ignore what lies outside the grid.
    void put_cell(int column, int row, Cell cell);
    void set_line_number(int row, int number);
    void set_bookmark(int row, bool bookmark);
    void set_diff_colour(int row, DiffColour colour);

    /// The areas that changed since the last call, in cells.
    std::vector<QRect> take_changes();

private:
    template <class Value>
    void set(int row, Value Row::*field, Value value, int first_column, int last_column);

    int columns_ = 0;
    std::vector<Row> rows_;
    /// One for each row; null when it is unchanged.
    std::vector<QRect> changes_;
};
