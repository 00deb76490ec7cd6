/*
 * Stores what the screen shows and gathers, for each row, one rectangle around all that changed.
 * Setters compare the old value with the new one, so writing the same content again causes no
 * painting.
 */
#include "editor/view/cell_grid.h"

#include <utility>

void CellGrid::resize(int columns, int rows)
{
    columns_ = columns;
    rows_.assign(rows, Row{std::vector<Cell>(columns)});
    changes_.assign(rows, {});
}

void CellGrid::put_cell(int column, int row, Cell cell)
{
    if (column < 0 || column >= columns() || row < 0 || row >= rows())
        return;
    // The union also covers unchanged cells in between: changes in columns 2 and 7 give one area
    // from 2 to 7.
    if (std::exchange(rows_[row].cells[column], cell) != cell)
        changes_[row] |= QRect(column, row, 1, 1);
}

template <class Value>
void CellGrid::set(int row, Value Row::*field, Value value, int first_column, int last_column)
{
    if (row >= 0 && row < rows() && std::exchange(rows_[row].*field, value) != value)
        changes_[row] |= QRect(QPoint(first_column, row), QPoint(last_column, row));
}

void CellGrid::set_line_number(int row, int number)
{
    set(row, &Row::line_number, number, gutter_column, gutter_column);
}

void CellGrid::set_bookmark(int row, bool bookmark)
{
    set(row, &Row::bookmark, bookmark, gutter_column, gutter_column);
}

void CellGrid::set_diff_colour(int row, DiffColour colour)
{
    set(row, &Row::diff_colour, colour, 0, columns() - 1);
}

// Rows come from top to bottom, and an area may begin at `gutter_column`. Each is reset as it is
// taken.
std::vector<QRect> CellGrid::take_changes()
{
    std::vector<QRect> areas;
    for (QRect& change : changes_) {
        if (!change.isNull())
            areas.push_back(std::exchange(change, {}));
    }
    return areas;
}
